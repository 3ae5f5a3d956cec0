#pragma once
// Where the whack-a-mole field's 36 cells lie, and where the two field pictures put their
// holes. Shared by the pictures, their check, and the game window.
#include <array>

using CellPlace = std::array<int, 2>;   // (left, top) in twips
using CellPlaces = std::array<CellPlace, 36>;

// Cell places, index = 6 * row + column.
inline constexpr CellPlaces kFieldCells = {{
    {2460, 1035}, {4185, 1170}, {6060, 1035}, {7605, 1020}, {9570, 960},  {11280, 1065},
    {2415, 2280}, {4290, 2280}, {6120, 2295}, {7665, 2295}, {9540, 2235}, {11295, 2355},
    {2310, 3510}, {4170, 3510}, {6105, 3495}, {7650, 3510}, {9525, 3420}, {11355, 3600},
    {2370, 4755}, {4275, 4680}, {6075, 4695}, {7665, 4695}, {9540, 4665}, {11310, 4680},
    {2430, 5985}, {4185, 6030}, {5895, 5970}, {7635, 5970}, {9570, 5835}, {11295, 5970},
    {2430, 7290}, {4125, 7290}, {6030, 7245}, {7620, 7230}, {9510, 7275}, {11295, 7290},
}};

// The keypad field ("MouseMap1.jpg"): 0 is a wide key, so it moves left by one cell width,
// and + is a tall one, so it moves up.
constexpr CellPlaces KeypadFieldCells()
{
    CellPlaces cells = kFieldCells;
    cells[25] = {cells[26][0] - 570, cells[26][1] + 200};
    cells[16] = {cells[16][0], cells[15][1] - 200};
    return cells;
}

// The open field ("MouseMap2.jpg"): two holes straightened into their rows.
constexpr CellPlaces OpenFieldCells()
{
    CellPlaces cells = kFieldCells;
    cells[10][1] = cells[9][1];
    cells[25] = {4185, cells[26][1]};
    return cells;
}

// The keypad cells of the keypad field, in the order of their symbols
// "/", "*", "-", "7", "8", "9", "4", "5", "6", "+", "1", "2", "3", "0", ".", Enter.
inline constexpr std::array<int, 16> kKeypadFieldCellIndexes = {2, 3, 4, 7, 8, 9, 13, 14, 15, 16, 19, 20, 21, 25, 27, 28};
