#pragma once

#include <QByteArray>
#include <QString>

// Bounded text for the activity log: the first bytes of a long output, cut on a character
// boundary, and a note saying how much was shown.
namespace TruncatedText {

QString note(qsizetype shown, qint64 total);
// Length of the prefix of UTF-8 bytes that ends on a character boundary.
qsizetype completeCharacters(const QByteArray &bytes);
qint64 utf8Length(QStringView text);
// The text whole when it fits in limit UTF-8 bytes; else its first complete characters
// within the limit, a line break and the note.
QString bounded(const QString &text, qsizetype limit);

} // namespace TruncatedText
