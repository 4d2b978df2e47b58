/*
 * Reads a .desktop file into a DesktopEntry and works out from it the name to show, whether a
 * desktop's menus list it, and the command to run. Text is decoded in two layers: load undoes the
 * string escapes of the file format, then commandLine undoes the quoting of the Exec line, so
 * commandLine expects an exec value that load has already unescaped. List values are the
 * exception, as they are split before they are unescaped. Failures come back as nullopt with a
 * message for the user.
 */
#include "Platform/Linux/Desktop/DesktopEntry.h"

#include <QFile>
#include <QFileInfo>

namespace {

// The general escapes of string values: \s \n \t \r \\ (others are kept as written).
QString unescapeValue(const QString &raw)
{
    QString out;
    out.reserve(raw.size());
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const QChar c = raw.at(i);
        // A backslash that ends the value has nothing to escape and is kept.
        if (c != u'\\' || i + 1 == raw.size()) {
            out += c;
            continue;
        }
        const QChar next = raw.at(++i);
        switch (next.unicode()) {
        case 's':
            out += u' ';
            break;
        case 'n':
            out += u'\n';
            break;
        case 't':
            out += u'\t';
            break;
        case 'r':
            out += u'\r';
            break;
        case '\\':
            out += u'\\';
            break;
        default:
            // Keeping both characters leaves sequences such as \$ for commandLine, which gives
            // them their meaning inside quotes.
            out += c;
            out += next;
        }
    }
    return out;
}

// A list value ("GNOME;Unity;"): parts end at a ';' that no backslash escapes; the last
// part may end without one. Each part is then unescaped as a string.
QStringList splitList(const QString &raw)
{
    QStringList parts;
    QString current;
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const QChar c = raw.at(i);
        if (c == u'\\' && i + 1 < raw.size()) {
            // Takes the backslash and its partner together, so a\;b is one part, "a;b", while in
            // a\\;b the second backslash is used up and the ';' does split, giving "a\" and "b".
            // Pairs other than \; stay escaped until unescapeValue sees the whole part.
            const QChar next = raw.at(++i);
            if (next == u';') {
                current += next;
            } else {
                current += c;
                current += next;
            }
        } else if (c == u';') {
            parts << unescapeValue(current);
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.isEmpty())
        parts << unescapeValue(current);
    // Empty parts, as from ";;", would name no desktop.
    parts.removeAll(QString());
    return parts;
}

} // namespace

bool DesktopEntry::shownIn(const QStringList &currentDesktops) const
{
    // The session's order matters: for "ubuntu:GNOME" with OnlyShowIn=ubuntu and NotShowIn=GNOME,
    // ubuntu is met first and the entry is shown. A name found in both lists counts as shown,
    // because OnlyShowIn is tested first.
    for (const QString &desktop : currentDesktops) {
        if (onlyShowIn.contains(desktop))
            return true;
        if (notShowIn.contains(desktop))
            return false;
    }
    // No list named any of the desktops: that hides the entry only if it has an OnlyShowIn key.
    return !hasOnlyShowIn;
}

// error is written without a null check on failure and left alone on success, so callers must pass
// a valid pointer.
std::optional<DesktopEntry> DesktopEntry::load(const QString &filePath, QString *error)
{
    QFile file(filePath);
    if (!QFileInfo(filePath).exists()) {
        *error = QStringLiteral("The file “%1” does not exist.").arg(filePath);
        return std::nullopt;
    }
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        *error =
            QStringLiteral("The file “%1” cannot be read: %2.").arg(filePath, file.errorString());
        return std::nullopt;
    }
    DesktopEntry entry;
    // Only the last suffix goes: org.gnome.Nautilus.desktop gives org.gnome.Nautilus, where
    // baseName() would stop at "org".
    entry.id = QFileInfo(filePath).completeBaseName();
    bool inMainGroup = false;
    bool sawMainGroup = false;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[')) {
            // Other groups, such as [Desktop Action new-window], have Name and Exec keys of their
            // own, which would overwrite the application's if they were read.
            inMainGroup = line == QLatin1String("[Desktop Entry]");
            sawMainGroup = sawMainGroup || inMainGroup;
            continue;
        }
        if (!inMainGroup)
            continue;
        const qsizetype eq = line.indexOf(u'=');
        // Drops lines with no '=' and lines with nothing before it. The first '=' is the
        // separator, so a value may hold more of them.
        if (eq <= 0)
            continue;
        const QString key = line.left(eq).trimmed();
        const QString raw = line.mid(eq + 1).trimmed();
        // raw is kept beside the unescaped value for splitList: unescaping first would turn \\;
        // into \; and the separator would then look escaped.
        const QString value = unescapeValue(raw);
        // When a key is repeated, the last one wins. For Name[de], 8 characters long, mid(5, 2)
        // gives "de". Booleans are true only for the exact text "true"; any other value counts as
        // false.
        if (key == QLatin1String("Type"))
            entry.type = value;
        else if (key == QLatin1String("Name"))
            entry.name = value;
        else if (key.startsWith(QLatin1String("Name[")) && key.endsWith(u']'))
            entry.localizedNames.insert(key.mid(5, key.size() - 6), value);
        else if (key == QLatin1String("Icon"))
            entry.icon = value;
        else if (key == QLatin1String("Exec"))
            entry.exec = value;
        else if (key == QLatin1String("Path"))
            entry.path = value;
        else if (key == QLatin1String("StartupWMClass"))
            entry.startupWMClass = value;
        else if (key == QLatin1String("Terminal"))
            entry.terminal = value == QLatin1String("true");
        else if (key == QLatin1String("StartupNotify"))
            entry.startupNotify = value == QLatin1String("true");
        else if (key == QLatin1String("Hidden"))
            entry.hidden = value == QLatin1String("true");
        else if (key == QLatin1String("NoDisplay"))
            entry.noDisplay = value == QLatin1String("true");
        else if (key == QLatin1String("TryExec"))
            entry.tryExec = value;
        else if (key == QLatin1String("OnlyShowIn")) {
            // Set even when the list turns out empty, which is how shownIn tells "OnlyShowIn="
            // from a missing key.
            entry.hasOnlyShowIn = true;
            entry.onlyShowIn = splitList(raw);
        } else if (key == QLatin1String("NotShowIn"))
            entry.notShowIn = splitList(raw);
    }
    // A missing Type leaves the field empty and is refused like a wrong one.
    if (!sawMainGroup || entry.type != QLatin1String("Application")) {
        *error = QStringLiteral("“%1” is not an application.").arg(filePath);
        return std::nullopt;
    }
    if (entry.exec.isEmpty()) {
        *error = QStringLiteral("The application “%1” has no Exec line.").arg(filePath);
        return std::nullopt;
    }
    return entry;
}

// Works in two passes, first splitting into tokens, then expanding field codes within each token.
// Expanded text is therefore never split again: with the name "Text Editor", --title=%c stays one
// argument. As in load, error must be a valid pointer.
std::optional<QStringList> DesktopEntry::commandLine(const QString &exec, const QString &icon,
                                                     const QString &name, const QString &filePath,
                                                     QString *error)
{
    // Split first: quoting groups characters into one argument, and inside double quotes
    // a backslash escapes ", `, $ and \.
    struct Token {
        QString text;
        // Set if any part of the token was in quotes. It keeps "" as an empty argument and stops a
        // quoted "%i" from becoming two arguments.
        bool quoted = false;
    };
    QList<Token> tokens;
    Token current;
    bool inToken = false;
    bool inQuotes = false;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec.at(i);
        if (inQuotes) {
            if (c == u'"') {
                // Ends the quoting but not the token, so a"b c"d becomes the single argument "ab
                // cd".
                inQuotes = false;
            } else if (c == u'\\' && i + 1 < exec.size() &&
                       QStringLiteral("\"`$\\").contains(exec.at(i + 1))) {
                // Steps over the backslash and takes the next character literally. Before any
                // other character the backslash is kept, and outside quotes it is always an
                // ordinary character.
                current.text += exec.at(++i);
            } else {
                current.text += c;
            }
            continue;
        }
        if (c == u' ' || c == u'\t' || c == u'\n') {
            // The check keeps a run of blanks from producing empty tokens.
            if (inToken)
                tokens << current;
            // Also clears the quoted flag for the next token.
            current = {};
            inToken = false;
        } else if (c == u'"') {
            inQuotes = true;
            inToken = true;
            current.quoted = true;
        } else {
            current.text += c;
            inToken = true;
        }
    }
    if (inQuotes) {
        *error = QStringLiteral("The Exec line “%1” has an unclosed quote.").arg(exec);
        return std::nullopt;
    }
    // The last token usually has no blank after it to end it.
    if (inToken)
        tokens << current;

    QStringList args;
    for (const Token &token : std::as_const(tokens)) {
        const QString &t = token.text;
        // Codes that stand alone may expand to nothing or to two arguments.
        if (!token.quoted) {
            // There are no files or URLs to pass, so these leave no argument at all, not even an
            // empty one.
            if (t == QLatin1String("%f") || t == QLatin1String("%F") || t == QLatin1String("%u") ||
                t == QLatin1String("%U"))
                continue;
            if (t == QLatin1String("%i")) {
                // Without an icon the --icon option goes too, since it would otherwise take the
                // next argument as its value.
                if (!icon.isEmpty())
                    args << QStringLiteral("--icon") << icon;
                continue;
            }
        }
        QString out;
        for (qsizetype i = 0; i < t.size(); ++i) {
            // A '%' at the very end has no code after it and is kept as it is.
            if (t.at(i) != u'%' || i + 1 == t.size()) {
                out += t.at(i);
                continue;
            }
            const QChar code = t.at(++i);
            if (code == u'%')
                out += u'%';
            else if (code == u'c')
                out += name;
            else if (code == u'k')
                out += filePath;
            // Every other code (files, URLs, the deprecated ones) expands to nothing here.
        }
        // An unquoted %d disappears, while --file=%f stays as "--file=" and a quoted argument
        // stays even when empty.
        if (out.isEmpty() && !token.quoted && t != out)
            continue; // an argument made only of removed codes disappears
        args << out;
    }
    // Reached when exec is blank or holds only removed codes, such as a lone %U.
    if (args.isEmpty()) {
        *error = QStringLiteral("The Exec line “%1” names no program.").arg(exec);
        return std::nullopt;
    }
    return args;
}

QString DesktopEntry::localizedName(const QString &locale) const
{
    // LC_MESSAGES form lang_COUNTRY.ENCODING@MODIFIER; the encoding takes no part.
    QString lang = locale;
    // The parts are cut from the right: sr_RS.UTF-8@latin loses "latin", then ".UTF-8", then
    // splits into "sr" and "RS". Cutting at the dot first would lose the modifier.
    QString modifier;
    if (const qsizetype at = lang.indexOf(u'@'); at >= 0) {
        modifier = lang.mid(at + 1);
        lang.truncate(at);
    }
    if (const qsizetype dot = lang.indexOf(u'.'); dot >= 0)
        lang.truncate(dot);
    QString country;
    if (const qsizetype underscore = lang.indexOf(u'_'); underscore >= 0) {
        country = lang.mid(underscore + 1);
        lang.truncate(underscore);
    }
    // Most specific first. For sr_RS@latin the order is sr_RS@latin, sr_RS, sr@latin, sr, so a
    // country match beats a modifier match.
    QStringList candidates;
    if (!country.isEmpty() && !modifier.isEmpty())
        candidates << lang + u'_' + country + u'@' + modifier;
    if (!country.isEmpty())
        candidates << lang + u'_' + country;
    if (!modifier.isEmpty())
        candidates << lang + u'@' + modifier;
    candidates << lang;
    for (const QString &candidate : candidates) {
        if (const auto it = localizedNames.constFind(candidate); it != localizedNames.cend())
            return *it;
    }
    return name;
}
