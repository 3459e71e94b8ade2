// What the keyboard handling still waits for: the lyrics keys, the
// stave-name editor's keys and the held-letter correction modes. Until they
// exist these keys do nothing and no letter counts as held.
#include "interact/KeyboardManager.h"

void KeyboardManager::SetKeyDown(char, bool) {}
bool KeyboardManager::isKeyDown(char) const { return false; }
void KeyboardManager::releaseHeldLetters() {}
void KeyboardManager::lyricsKeyPress(QKeyEvent*) {}
bool KeyboardManager::staveNameEditorKeyPress(QKeyEvent*) { return true; }
void KeyboardManager::editorKeyRelease(QKeyEvent*) {}
int KeyboardManager::heldLetterKeyPress(QKeyEvent*) { return 0; }
void KeyboardManager::heldLetterRelease(char) {}
