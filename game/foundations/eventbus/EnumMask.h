#pragma once
// Editor marker: a flag enumeration field shown as a multi-select mask.
// Nothing reads it at run time.
namespace Orbek::EnumMask {

struct EnumMaskAttribute {};

}  // namespace Orbek::EnumMask
