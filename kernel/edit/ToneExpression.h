#pragma once

#include <QString>

// The arithmetic a user types into the tone property panel, for example
// "x*2" or "(x + 0.1) / 3" after the value was put in for x: decimal numbers
// with an optional exponent, unary + and -, + - * / and round brackets,
// nothing else. It is evaluated by a small parser of its own, so a typed text
// can never run anything but this arithmetic.
class ToneExpression
{
public:
    static constexpr int maxLength = 1000;
    static constexpr int maxDepth = 100;

    // The value of text; false (value untouched) when the text does not
    // parse, is longer than maxLength characters, nests brackets or signs
    // deeper than maxDepth levels or gives no finite number (1/0).
    static bool evaluate(const QString& text, double& value);

private:
    explicit ToneExpression(const QString& text) : m_text(text) {}

    bool parseSum(double& value);
    bool parseProduct(double& value);
    bool parseFactor(double& value);
    bool parseNumber(double& value);
    void skipBlanks();
    bool atEnd() const { return m_pos >= m_text.size(); }
    QChar peek() const { return atEnd() ? QChar() : m_text.at(m_pos); }

    const QString& m_text;
    int m_pos = 0;
    int m_depth = 0;
};

// Replaces every free-standing x or X of expression by valueText: one with
// no letter or digit directly before or after it (the ends of the text count
// as neither). So "max" and "x2y" keep their x while "x*2", "X + 0.1" and
// "(x)" lose it.
QString substituteX(const QString& expression, const QString& valueText);
