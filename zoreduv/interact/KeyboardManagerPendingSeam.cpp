// What the keyboard handling still waits for: the cursor keys and page keys,
// the cursor item, the lyrics keys, the stave-name editor's keys and the
// held-letter correction modes. Until they exist these keys do nothing, no
// letter counts as held and the cursor is shown as before.
#include "interact/KeyboardManager.h"

bool KeyboardManager::moveCursor(int, bool, bool, bool) { return false; }
void KeyboardManager::pageKey(int, bool) {}
void KeyboardManager::showCursor(bool on) { setCursorShown(on); }
void KeyboardManager::SetKeyDown(char, bool) {}
bool KeyboardManager::isKeyDown(char) const { return false; }
void KeyboardManager::releaseHeldLetters() {}
void KeyboardManager::lyricsKeyPress(QKeyEvent*) {}
bool KeyboardManager::staveNameEditorKeyPress(QKeyEvent*) { return true; }
void KeyboardManager::editorKeyRelease(QKeyEvent*) {}
int KeyboardManager::heldLetterKeyPress(QKeyEvent*) { return 0; }
void KeyboardManager::heldLetterRelease(char) {}
