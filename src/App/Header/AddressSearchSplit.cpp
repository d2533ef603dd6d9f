/*
 * Clamps what the address minimum leaves to the search range, then gives the address bar the rest.
 */
#include "App/Header/AddressSearchSplit.h"

#include <algorithm>

AddressSearchSplit AddressSearchSplit::of(int room, int spacing, int addressMin, int searchMin, int searchMax)
{
    const int fields = room - spacing;
    const int search = std::clamp(fields - addressMin, searchMin, searchMax);
    return {std::max(addressMin, fields - search), search};
}
