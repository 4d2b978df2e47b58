#pragma once

#include "Actions/BundledSound.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

class AppViewModel;

// The Actions tab's built-in sound menu: the catalogue read when the page appears, and a
// pick loaded straight into the sound action, played once as a preview when asked.
class SoundMenu : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject *viewModel READ viewModel WRITE setViewModel NOTIFY viewModelChanged)
    Q_PROPERTY(QStringList names READ names NOTIFY soundsChanged)
    // The index of the default built-in sound, -1 when the folder holds none.
    Q_PROPERTY(int defaultIndex READ defaultIndex NOTIFY soundsChanged)

public:
    explicit SoundMenu(QObject *parent = nullptr);

    QObject *viewModel() const;
    void setViewModel(QObject *viewModel);
    QStringList names() const;
    int defaultIndex() const;

    // Reads the built-in folder afresh.
    Q_INVOKABLE void reload();
    // The index of the stored pick, else of the default sound.
    Q_INVOKABLE int storedIndex() const;
    // Loads sound `index` into the sound action and stores it as the chosen sound (a custom
    // file chosen before gives way to it); with preview, plays it once in a task of its own
    // on a later turn of the loop, its outcome ignored. An index outside the list does
    // nothing.
    Q_INVOKABLE void choose(int index, bool preview);

Q_SIGNALS:
    void viewModelChanged();
    void soundsChanged();

private:
    QPointer<AppViewModel> m_viewModel;
    QList<BundledSound> m_sounds;
    int m_defaultIndex = -1;
};
