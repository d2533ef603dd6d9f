#pragma once

// How a themed header's row shares its room between the address bar and the
// search field: the address bar gives up width first, down to its minimum;
// only then does the search field narrow, from its widest to its narrowest.
// Neither goes below its minimum, however little room there is.
struct AddressSearchSplit {
    int address = 0;
    int search = 0;

    // `room` holds both fields and the `spacing` between them.
    static AddressSearchSplit of(int room, int spacing, int addressMin, int searchMin, int searchMax);
};
