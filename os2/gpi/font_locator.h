// Finds the font file for a PM face name through fontconfig.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace os2::gpi {

struct FontLocation {
  std::string family;  // the family that was found, e.g. "DejaVu Sans"
  std::string file;
  int index = 0;  // face index inside the file
};

// The families a classic PM face is looked for in, best first and a generic
// family last ("Helv": Liberation Sans, Nimbus Sans, sans-serif), or the face
// itself.
std::vector<std::string> fontconfigFamilies(std::string_view face);

// False with a one-line reason in *error when fontconfig has no scalable
// font for the face.
bool locateFont(std::string_view face, FontLocation* found, std::string* error);

}  // namespace os2::gpi
