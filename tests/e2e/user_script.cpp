// The steps in the scripted user's language (docs/script.md).
#include "e2e/user_script.h"

namespace {

// A text in the language's double quotes, a quote doubled.
std::string quote(const std::string& text) {
  // Doubling keeps an inner quote from ending the text early: say "hi" becomes "say ""hi""", and
  // an empty text becomes "". Backslashes pass through unchanged.
  std::string out = "\"";
  for (char c : text) out += c == '"' ? std::string("\"\"") : std::string(1, c);
  return out + "\"";
}

}  // namespace

// Each step method ends here, so the script holds the steps in call order, after the timeout line
// the constructor puts first. Returning the object itself lets calls be chained. The line break
// that ends a step is added here, so callers pass the step without one.
UserScript& UserScript::line(const std::string& line) {
  text_ += line + "\n";
  return *this;
}

UserScript& UserScript::timeout(unsigned seconds) { return line("timeout " + std::to_string(seconds)); }
UserScript& UserScript::waitWindow(const std::string& title) { return line("wait window " + quote(title)); }
UserScript& UserScript::waitMessage(const std::string& text) { return line("wait msgbox " + quote(text)); }
UserScript& UserScript::waitGone() { return line("wait gone"); }
UserScript& UserScript::waitText(unsigned controlId, const std::string& text) {
  return line("wait text " + std::to_string(controlId) + " " + quote(text));
}
// One call makes two steps, and the clear must come first or it would wipe the text just typed:
// type(201, "AB") gives clear 201, then type 201 "AB".
UserScript& UserScript::type(unsigned controlId, const std::string& text) {
  line("clear " + std::to_string(controlId));
  return line("type " + std::to_string(controlId) + " " + quote(text));
}
UserScript& UserScript::press(unsigned buttonId) { return line("press id " + std::to_string(buttonId)); }
// The key goes out as a bare word, without the quotes that titles and messages get; reply does the
// same.
UserScript& UserScript::key(const std::string& key) { return line("key " + key); }
UserScript& UserScript::reply(const std::string& reply) { return line("reply " + reply); }
UserScript& UserScript::post(unsigned command) { return line("post " + std::to_string(command)); }
UserScript& UserScript::minimise() { return line("minimize"); }
UserScript& UserScript::restore() { return line("restore"); }
UserScript& UserScript::close() { return line("close"); }
UserScript& UserScript::open(const std::string& title) { return line("open " + quote(title)); }
UserScript& UserScript::click() { return line("click"); }
UserScript& UserScript::clickAt(unsigned x, unsigned y) {
  return line("click " + std::to_string(x) + " " + std::to_string(y));
}
UserScript& UserScript::menu(const std::string& item) { return line("menu " + quote(item)); }
UserScript& UserScript::snapshot(const std::string& path) { return line("snapshot " + quote(path)); }
