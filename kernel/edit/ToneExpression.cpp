/*
 * Evaluates arithmetic by recursive descent: parseSum calls parseProduct, which calls parseFactor,
 * which returns to parseSum for a bracket or to itself for a sign. That nesting makes * and / bind
 * tighter, so "1+2*3" gives 7. The levels share m_pos, the next unread character, and a failure at
 * one level ends the whole parse.
 */
#include "edit/ToneExpression.h"

#include <cmath>

bool ToneExpression::evaluate(const QString& text, double& value)
{
    if (text.size() > maxLength)
        return false;
    ToneExpression parser(text);
    double result = 0.0;
    if (!parser.parseSum(result))
        return false;
    // parseSum stops at the first character it cannot use, so "2 3" yields 2 and is refused here
    // for the rest.
    parser.skipBlanks();
    if (!parser.atEnd() || !std::isfinite(result))
        return false;
    value = result;
    return true;
}

void ToneExpression::skipBlanks()
{
    while (!atEnd() && peek().isSpace())
        ++m_pos;
}

bool ToneExpression::parseSum(double& value)
{
    if (!parseProduct(value))
        return false;
    for (;;) {
        skipBlanks();
        // At the end of the text peek gives a null character, which matches no operator and so
        // ends the loop.
        const QChar op = peek();
        if (op != QLatin1Char('+') && op != QLatin1Char('-'))
            return true;
        ++m_pos;
        double rhs = 0.0;
        if (!parseProduct(rhs))
            return false;
        // Folding into value at once groups from the left: "8-3-2" is 5, not 7.
        value = op == QLatin1Char('+') ? value + rhs : value - rhs;
    }
}

bool ToneExpression::parseProduct(double& value)
{
    if (!parseFactor(value))
        return false;
    for (;;) {
        skipBlanks();
        const QChar op = peek();
        if (op != QLatin1Char('*') && op != QLatin1Char('/'))
            return true;
        ++m_pos;
        double rhs = 0.0;
        if (!parseFactor(rhs))
            return false;
        value = op == QLatin1Char('*') ? value * rhs : value / rhs;
        // Checked after each step, because a later division could hide an infinity: 1/(1/0) would
        // otherwise come out as 0.
        if (!std::isfinite(value))
            return false;
    }
}

bool ToneExpression::parseFactor(double& value)
{
    skipBlanks();
    // Bounds the recursion. The number takes a level too, so 99 brackets around it pass and 100
    // fail.
    if (++m_depth > maxDepth)
        return false;
    bool ok = false;
    const QChar c = peek();
    if (c == QLatin1Char('+') || c == QLatin1Char('-')) {
        ++m_pos;
        // The sign takes one factor only, which lets "2*-3" and "--2" parse.
        ok = parseFactor(value);
        if (ok && c == QLatin1Char('-'))
            value = -value;
    } else if (c == QLatin1Char('(')) {
        ++m_pos;
        ok = parseSum(value);
        skipBlanks();
        ok = ok && peek() == QLatin1Char(')');
        if (ok)
            ++m_pos;
    } else {
        ok = parseNumber(value);
    }
    --m_depth;
    return ok;
}

bool ToneExpression::parseNumber(double& value)
{
    const int start = m_pos;
    int digits = 0;
    while (!atEnd() && peek().isDigit() && peek().unicode() < 128) {
        ++m_pos;
        ++digits;
    }
    if (!atEnd() && peek() == QLatin1Char('.')) {
        ++m_pos;
        while (!atEnd() && peek().isDigit() && peek().unicode() < 128) {
            ++m_pos;
            ++digits;
        }
    }
    // One digit on either side of the point is enough: "5." and ".5" pass, "." does not.
    if (digits == 0)
        return false;
    if (!atEnd() && (peek() == QLatin1Char('e') || peek() == QLatin1Char('E'))) {
        int p = m_pos + 1;
        if (p < m_text.size() && (m_text.at(p) == QLatin1Char('+') || m_text.at(p) == QLatin1Char('-')))
            ++p;
        const int expStart = p;
        while (p < m_text.size() && m_text.at(p).isDigit() && m_text.at(p).unicode() < 128)
            ++p;
        // An e must be followed by digits, so "2e" and "2e+" fail.
        if (p == expStart)
            return false;
        m_pos = p;
    }
    bool ok = false;
    value = m_text.mid(start, m_pos - start).toDouble(&ok);
    return ok && std::isfinite(value);
}

QString substituteX(const QString& expression, const QString& valueText)
{
    // The neighbours of a free-standing x are no letters or digits, so a replacement
    // never changes whether another x stands free: going on after the
    // inserted text finds what a scan from the start would find, and a value
    // text holding an x of its own cannot make the loop endless.
    QString text = expression;
    int i = 0;
    while (i < text.size()) {
        const QChar c = text.at(i);
        const bool isX = c == QLatin1Char('x') || c == QLatin1Char('X');
        const bool letterBefore = i > 0 && text.at(i - 1).isLetterOrNumber();
        const bool letterAfter = i + 1 < text.size() && text.at(i + 1).isLetterOrNumber();
        if (isX && !letterBefore && !letterAfter) {
            text.replace(i, 1, valueText);
            // With "0.5" for x, "x*x" continues at position 3, the "*".
            i += valueText.size();
        } else {
            ++i;
        }
    }
    return text;
}
