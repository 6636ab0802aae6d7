#include "tests/client/editors/WmfSample.h"

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace {

void put16(std::string& s, uint16_t v)
{
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>(v >> 8);
}

void put32(std::string& s, uint32_t v)
{
    put16(s, static_cast<uint16_t>(v & 0xFFFF));
    put16(s, static_cast<uint16_t>(v >> 16));
}

// One record: its size in 16-bit words, its function number, its parameter words.
void record(std::string& s, uint16_t function, std::initializer_list<uint16_t> params)
{
    put32(s, static_cast<uint32_t>(3 + params.size()));
    put16(s, function);
    for (const uint16_t p : params)
        put16(s, p);
}

} // namespace

std::string redRectangleMetafile()
{
    std::string records;
    record(records, 0x020B, {0, 0});                    // SETWINDOWORG y, x
    record(records, 0x020C, {100, 200});                // SETWINDOWEXT height, width
    record(records, 0x02FC, {0, 0xFFFF, 0x00FF, 0});    // CREATEBRUSHINDIRECT solid white: 0
    record(records, 0x02FA, {5, 0, 0, 0, 0});           // CREATEPENINDIRECT null pen: 1
    record(records, 0x02FC, {0, 0x00FF, 0x0000, 0});    // CREATEBRUSHINDIRECT solid red: 2
    record(records, 0x02FA, {0, 1, 0, 0x0000, 0x0000}); // CREATEPENINDIRECT solid black: 3
    record(records, 0x012D, {0});                       // SELECTOBJECT white brush
    record(records, 0x012D, {1});                       // SELECTOBJECT null pen
    record(records, 0x041B, {100, 200, 0, 0});          // RECTANGLE: the page
    record(records, 0x012D, {2});                       // SELECTOBJECT red brush
    record(records, 0x012D, {3});                       // SELECTOBJECT black pen
    record(records, 0x041B, {80, 180, 20, 20});         // RECTANGLE bottom, right, top, left
    record(records, 0x0000, {});                        // end of file

    std::string placeable;
    put32(placeable, 0x9AC6CDD7);
    for (const uint16_t w :
         {uint16_t(0), uint16_t(0), uint16_t(0), uint16_t(200), uint16_t(100), uint16_t(96)})
        put16(placeable, w);
    put32(placeable, 0);
    uint16_t checksum = 0;
    for (size_t i = 0; i < placeable.size(); i += 2)
        checksum ^= static_cast<uint16_t>(static_cast<unsigned char>(placeable[i]) |
                                          static_cast<unsigned char>(placeable[i + 1]) << 8);
    put16(placeable, checksum);

    std::string header;
    put16(header, 1);      // in memory
    put16(header, 9);      // header words
    put16(header, 0x0300); // version
    put32(header, static_cast<uint32_t>((18 + records.size()) / 2));
    put16(header, 4); // objects
    put32(header, 8); // largest record in words
    put16(header, 0);
    return placeable + header + records;
}
