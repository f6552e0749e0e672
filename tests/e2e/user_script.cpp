// The steps in the scripted user's language (docs/script.md).
#include "e2e/user_script.h"

namespace {

// A text in the language's double quotes, a quote doubled.
std::string Quote(const std::string& text) {
  std::string out = "\"";
  for (char c : text) out += c == '"' ? std::string("\"\"") : std::string(1, c);
  return out + "\"";
}

}  // namespace

UserScript& UserScript::Line(const std::string& line) {
  text_ += line + "\n";
  return *this;
}

UserScript& UserScript::WaitWindow(const std::string& title) { return Line("wait window " + Quote(title)); }
UserScript& UserScript::WaitMessage(const std::string& text) { return Line("wait msgbox " + Quote(text)); }
UserScript& UserScript::WaitGone() { return Line("wait gone"); }
UserScript& UserScript::WaitText(unsigned controlId, const std::string& text) {
  return Line("wait text " + std::to_string(controlId) + " " + Quote(text));
}
UserScript& UserScript::Type(unsigned controlId, const std::string& text) {
  Line("clear " + std::to_string(controlId));
  return Line("type " + std::to_string(controlId) + " " + Quote(text));
}
UserScript& UserScript::Press(unsigned buttonId) { return Line("press id " + std::to_string(buttonId)); }
UserScript& UserScript::Key(const std::string& key) { return Line("key " + key); }
UserScript& UserScript::Reply(const std::string& reply) { return Line("reply " + reply); }
UserScript& UserScript::Post(unsigned command) { return Line("post " + std::to_string(command)); }
UserScript& UserScript::Minimise() { return Line("minimize"); }
UserScript& UserScript::Restore() { return Line("restore"); }
UserScript& UserScript::Close() { return Line("close"); }
UserScript& UserScript::Open(const std::string& title) { return Line("open " + Quote(title)); }
UserScript& UserScript::Click() { return Line("click"); }
UserScript& UserScript::ClickAt(unsigned x, unsigned y) {
  return Line("click " + std::to_string(x) + " " + std::to_string(y));
}
UserScript& UserScript::Menu(const std::string& item) { return Line("menu " + Quote(item)); }
UserScript& UserScript::Snapshot(const std::string& path) { return Line("snapshot " + Quote(path)); }
