/*
 * Toggles the shown desktop by asking the Shell extension for its present state and requesting the
 * opposite; no state is kept here.
 */
#include "Platform/Linux/Windows/Gnome/GnomeDesktop.h"

#include "Platform/Linux/Windows/Gnome/GnomeShellExtension.h"

GnomeDesktop::GnomeDesktop(std::shared_ptr<GnomeShellExtension> extension)
    : m_extension(std::move(extension))
{}

std::optional<QString> GnomeDesktop::toggleShowingDesktop()
{
    QString error;
    const std::optional<bool> showing = m_extension->showingDesktop(&error);
    if (!showing)
        return error;
    if (!m_extension->showDesktop(!*showing, &error))
        return error;
    return std::nullopt;
}
