#include "netmail/fido_address.h"

#include "driver/numbers.h"
#include "driver/text.h"

namespace fc {
namespace {

// The longest net/node and zone:net/node texts.
constexpr size_t kNetNodeMax = 11;
constexpr size_t kZoneNetNodeMax = 16;

// 1-based position of the first c, 0 when there is none.
size_t PositionOf(const Text& text, char c) {
  size_t at = text.find(c);
  return at == Text::npos ? 0 : at + 1;
}

// Characters from..to (1-based, inclusive); empty when the span is empty
// or reversed.
Text Span(const Text& text, size_t from, size_t to) {
  if (from < 1 || to < from || from > text.size()) return Text();
  return text.substr(from - 1, to - from + 1);
}

// The low 16 bits of the number a part holds; "Error in " + part and 0
// when it holds none.
uint16_t ParseAddressNumber(std::vector<Text>& complaints, const Text& part) {
  auto value = ParseInteger(part);
  if (!value) {
    complaints.push_back("Error in " + part);
    return 0;
  }
  return static_cast<uint16_t>(*value);  // the low 16 bits
}

// Each takes the cut address text and gives one field.
uint16_t ParseZone(std::vector<Text>& complaints, const Text& cut) {
  size_t colon = PositionOf(cut, ':');
  if (colon <= 1) return kDefaultAddress.zone;
  return ParseAddressNumber(complaints, Span(cut, 1, colon - 1));
}

uint16_t ParseNet(std::vector<Text>& complaints, const Text& cut) {
  size_t colon = PositionOf(cut, ':');
  size_t slash = PositionOf(cut, '/');
  if (slash > colon) return ParseAddressNumber(complaints, Span(cut, colon + 1, slash - 1));
  return kDefaultAddress.net;
}

uint16_t ParseNode(std::vector<Text>& complaints, const Text& cut) {
  size_t slash = PositionOf(cut, '/');
  size_t end = PositionOf(cut, '.');
  if (end == 0) end = PositionOf(cut, '@');
  if (end == 0) end = cut.size() + 1;
  if (slash <= 1) return kDefaultAddress.node;
  return ParseAddressNumber(complaints, Span(cut, slash + 1, end - 1));
}

uint16_t ParsePoint(std::vector<Text>& complaints, const Text& cut) {
  size_t dot = PositionOf(cut, '.');
  size_t at = PositionOf(cut, '@');
  if (at == 0) {
    at = cut.size() + 1;
  } else {
    complaints.push_back("Domain ignored in " + cut);
  }
  if (dot <= 1) return 0;
  return ParseAddressNumber(complaints, Span(cut, dot + 1, at - 1));
}

}  // namespace

ParsedAddress ParseFidoAddress(const Text& text) {
  Text cut = Cut(text, kAddressTextMax);
  ParsedAddress parsed;
  parsed.address.zone = ParseZone(parsed.complaints, cut);
  parsed.address.net = ParseNet(parsed.complaints, cut);
  parsed.address.node = ParseNode(parsed.complaints, cut);
  parsed.address.point = ParsePoint(parsed.complaints, cut);
  return parsed;
}

Text FormatNetNode(const FidoAddress& address) {
  return Cut(NumberText(address.net) + "/" + NumberText(address.node), kNetNodeMax);
}

Text FormatZoneNetNode(const FidoAddress& address) {
  Text text = FormatNetNode(address);
  if (address.zone != 0) text = NumberText(address.zone) + ":" + text;
  return Cut(text, kZoneNetNodeMax);
}

Text FormatFidoAddress(const FidoAddress& address) {
  Text text = FormatZoneNetNode(address);
  if (address.point != 0) text += "." + NumberText(address.point);
  return Cut(text, kAddressTextMax);
}

}  // namespace fc
