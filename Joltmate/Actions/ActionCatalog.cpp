/*
 * Keeps one compile-time table of pointers to the action classes' static descriptors and answers
 * the catalog's queries from it. A static check ties the table's order to ActionType, which lets a
 * lookup by type be a plain array index. The picker and card orders are sorted copies of the same
 * table, so they follow from the ranks written in the descriptors.
 */
#include "Actions/ActionCatalog.h"

#include "Actions/AppleScriptAction.h"
#include "Actions/LockScreenAction.h"
#include "Actions/OpenAppAction.h"
#include "Actions/PanicAction.h"
#include "Actions/ScreenshotAction.h"
#include "Actions/ShellScriptAction.h"
#include "Actions/ShowDesktopAction.h"
#include "Actions/SoundAction.h"

#include <algorithm>
#include <array>

namespace {

// One line per action, in ActionType's order: the order handlers are built and registered.
// clang-format off
constexpr std::array registered{
    &PanicAction::descriptor,
    &SoundAction::descriptor,
    &ShellScriptAction::descriptor,
    &AppleScriptAction::descriptor,
    &ScreenshotAction::descriptor,
    &OpenAppAction::descriptor,
    &LockScreenAction::descriptor,
    &ShowDesktopAction::descriptor,
};
// clang-format on

constexpr bool inDeclarationOrder()
{
    // Comparing sizes first also keeps the loop below inside both tables.
    if (registered.size() != EnumCases<ActionType>::table.size())
        return false;
    for (size_t i = 0; i < registered.size(); ++i) {
        if (registered[i]->type != EnumCases<ActionType>::table[i].first)
            return false;
    }
    return true;
}
static_assert(inDeclarationOrder(), "every ActionType registers its descriptor here, in order");

QList<ActionType> ranked(int ActionDescriptor::*rank)
{
    QList<const ActionDescriptor *> descriptors = ActionCatalog::all();
    // Stable, so equal ranks keep declaration order. Ranks 7, 4 and 5 for AppleScript, Lock Screen
    // and Open App come out as 4, 5, 7, although AppleScript stands first of the three in the
    // table.
    std::stable_sort(descriptors.begin(), descriptors.end(),
                     [rank](const auto *a, const auto *b) { return a->*rank < b->*rank; });
    QList<ActionType> order;
    for (const ActionDescriptor *descriptor : descriptors)
        order.append(descriptor->type);
    return order;
}

} // namespace

const QList<const ActionDescriptor *> &ActionCatalog::all()
{
    static const QList<const ActionDescriptor *> list(registered.begin(), registered.end());
    return list;
}

// The type must be a declared case, as the index is not range-checked.
const ActionDescriptor &ActionCatalog::of(ActionType type)
{
    // Checked above: the list is indexed by the enum.
    return *registered[size_t(type)];
}

QList<ActionType> ActionCatalog::pickerOrder()
{
    return ranked(&ActionDescriptor::pickerRank);
}

QList<ActionType> ActionCatalog::cardOrder()
{
    return ranked(&ActionDescriptor::cardRank);
}
