#include "Core/TruncatedText.h"

namespace TruncatedText {

namespace {

int sequenceLength(uchar lead)
{
    if ((lead & 0xE0) == 0xC0)
        return 2;
    if ((lead & 0xF0) == 0xE0)
        return 3;
    if ((lead & 0xF8) == 0xF0)
        return 4;
    return 1; // ASCII, or an invalid lead byte that a decoder reports
}

} // namespace

QString note(qsizetype shown, qint64 total)
{
    return QStringLiteral("[output truncated: first %1 of %2 bytes shown]").arg(shown).arg(total);
}

qsizetype completeCharacters(const QByteArray &bytes)
{
    for (qsizetype i = bytes.size() - 1; i >= 0 && i >= bytes.size() - 4; --i) {
        const auto byte = uchar(bytes[i]);
        if ((byte & 0xC0) == 0x80)
            continue;
        return i + sequenceLength(byte) <= bytes.size() ? bytes.size() : i;
    }
    return bytes.size();
}

qint64 utf8Length(QStringView text)
{
    qint64 length = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < 0x80)
            length += 1;
        else if (c < 0x800)
            length += 2;
        else if (QChar::isHighSurrogate(c) && i + 1 < text.size() &&
                 QChar::isLowSurrogate(text[i + 1].unicode()))
            length += 4, ++i;
        else
            length += 3;
    }
    return length;
}

QString bounded(const QString &text, qsizetype limit)
{
    // Counted, not encoded: the text may be hundreds of megabytes.
    const qint64 total = utf8Length(text);
    if (total <= limit)
        return text;
    // Every character takes at least one byte: the first limit characters cover the head.
    QByteArray head = QStringView(text).left(limit).toUtf8().left(limit);
    head.truncate(completeCharacters(head));
    return QString::fromUtf8(head) + QLatin1Char('\n') + note(head.size(), total);
}

} // namespace TruncatedText
