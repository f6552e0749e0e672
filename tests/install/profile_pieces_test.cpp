#include "install/profile_pieces.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "os2/crt.h"
#include "support/temp_prefix.h"

namespace {

class ProfilePiecesTest : public TempPrefix {
 protected:
  // The pieces of the file through a text stream, as fgets gives them or as
  // ProfilePieces does; each in a zero-filled buffer, so that what follows a
  // zero byte inside a piece counts as well.
  std::vector<std::string> piecesOf(const std::string& text, bool byFgets) {
    writeHostFile(hostC("IN.INI"), text);
    std::FILE* file = os2::fopen("C:\\IN.INI", "r");
    EXPECT_NE(file, nullptr);
    if (!file) return {};
    std::vector<std::string> pieces;
    ProfilePieces reader;
    EXPECT_TRUE(reader.open(file));
    for (;;) {
      char piece[ProfilePieces::kPiece] = {};
      if (byFgets) {
        if (!std::fgets(piece, sizeof piece, file)) break;
      } else {
        ProfilePieces::Piece given;
        if (!reader.next(given)) break;
        EXPECT_LT(given.length, sizeof piece);
        std::memcpy(piece, given.text, std::min(given.length, sizeof piece - 1));
        EXPECT_EQ(given.hasZero, std::memchr(piece, '\0', given.length) != nullptr);
      }
      pieces.emplace_back(piece, sizeof piece);
    }
    EXPECT_FALSE(std::ferror(file));
    std::fclose(file);
    return pieces;
  }
};

// Lines of every length around the piece size, CR LF and lone CRs, zero
// bytes, and files long enough that pieces and CR LF pairs straddle the
// blocks read: the pieces are the ones fgets gives, one for one.
TEST_F(ProfilePiecesTest, PiecesAreThoseOfFgets) {
  std::mt19937 random(7);
  for (size_t size : {size_t(0), size_t(300), size_t(70000), size_t(200000)}) {
    std::string text;
    while (text.size() < size) {
      size_t length = std::uniform_int_distribution<size_t>(0, 600)(random);
      if (length > 400) length = 254 + length % 4;  // often right at the piece size
      for (size_t i = 0; i < length; ++i) {
        int kind = std::uniform_int_distribution<int>(0, 99)(random);
        text += kind == 0 ? '\0' : kind == 1 ? '\r' : char('a' + kind % 26);
      }
      text += std::uniform_int_distribution<int>(0, 1)(random) ? "\r\n" : "\n";
    }
    SCOPED_TRACE(size);
    EXPECT_EQ(piecesOf(text, false), piecesOf(text, true));
    std::string ended = text + "last line without a line feed";
    EXPECT_EQ(piecesOf(ended, false), piecesOf(ended, true));
    if (size > 0) {
      std::string cut = text;
      cut[size * 2 / 3] = 0x1a;  // the end of the text
      EXPECT_EQ(piecesOf(cut, false), piecesOf(cut, true));
    }
  }
}

}  // namespace
