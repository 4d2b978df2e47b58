/*
 * Builds the one shared hub on the first call and hands out that same object afterwards.
 */
#include "Platform/NotificationHub.h"

NotificationHub &NotificationHub::instance()
{
    static NotificationHub hub;
    return hub;
}
