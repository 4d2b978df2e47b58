#include "Translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QLoggingCategory>
#include <QTranslator>

namespace {
Q_LOGGING_CATEGORY(lcTranslations, "com.joltmate.Translations")
}

QString Translations::install(QCoreApplication *app)
{
    // QLocale::system() reads LANGUAGE (a list) before LC_ALL, LC_MESSAGES and LANG.
    const QLocale session = QLocale::system();
    auto *ours = new QTranslator(app);
    if (!ours->load(session, QStringLiteral("joltmate"), QStringLiteral("_"),
                    QStringLiteral(":/i18n"))) {
        delete ours;
        return {};
    }
    QCoreApplication::installTranslator(ours);
    // Qt's own in the language ours speaks, so a dialog's buttons match its texts.
    auto *qt = new QTranslator(app);
    const QString qtFolder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (qt->load(QStringLiteral("qt_") + ours->language(), qtFolder)) {
        QCoreApplication::installTranslator(qt);
    } else {
        qCInfo(lcTranslations).noquote()
            << "Qt's own texts in" << ours->language() << "are not installed in" << qtFolder
            << "(Debian package qt6-translations-l10n)";
        delete qt;
    }
    return ours->language();
}
