#pragma once

#include <string>

// A placeable Windows metafile written record by record from the format's description:
// a white 200 by 100 page with a red rectangle (black outline) from 20,20 to 180,80.
std::string redRectangleMetafile();
