// Mnemonics: the letter after a tilde in a control's text.
#pragma once

#include <string>

namespace os2::pm {

// The mnemonic letter, lower-cased; 0 when the text has none ("~~" is a tilde).
char mnemonicOf(const std::string& text);
// The text as shown: tildes that mark a mnemonic removed.
std::string withoutMnemonic(const std::string& text);
// Where the mnemonic letter stands in the text as shown; npos for none.
size_t mnemonicIndex(const std::string& text);

}  // namespace os2::pm
