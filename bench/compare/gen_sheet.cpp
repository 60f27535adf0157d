// bench-gen-sheet: writes a vendor sheet as a user would bring it, for the
// import benchmark.
//
//   bench-gen-sheet ROWS SEED OUT.csv
//
// The sheet is code page 874 with CR LF line ends: a header row that passes
// the grid's header check, then ROWS data rows of 16 columns (the import reads
// 0..14, column 15 is a remark it ignores). The same ROWS and SEED always give
// the same bytes: the generator is a fixed splitmix64 stream, no library
// distribution is involved.
//
// What the rows hold, so that every path of the per-row work is taken in
// realistic shares:
//   - codes in several styles and letter cases ("V00123", "ab0456",
//     "Kt-0789"); about 3 % repeat an earlier code exactly (skipped by the
//     lookup), about 2 % repeat one in another letter case (refused by the
//     unique code key), 0.3 % are empty and 0.3 % are longer than 10 bytes;
//   - Thai names, many starting with the leading vowels เ แ ใ ไ (which the name
//     key moves), from a finite set of words so that names repeat (the name
//     key allows duplicates); some hold a comma or doubled quotes;
//   - addresses, phone lists and amounts with commas, written quoted;
//   - vendor types mostly 1..60, a few empty or out of range; dates in
//     dd/mm/yy Buddhist-era form, some short or empty; amounts with thousands
//     separators, some negative in parentheses or a lone "-".
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/text.h"

namespace {

class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed) {}
  std::uint64_t Next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }
  // 0 .. n - 1
  std::uint32_t Below(std::uint32_t n) { return static_cast<std::uint32_t>(Next() % n); }
  // true with the chance per_mille / 1000
  bool Chance(std::uint32_t per_mille) { return Below(1000) < per_mille; }
  template <typename T>
  const T& Pick(const std::vector<T>& v) {
    return v[Below(static_cast<std::uint32_t>(v.size()))];
  }

 private:
  std::uint64_t state_;
};

std::vector<std::string> Cp874(std::initializer_list<const char*> utf8) {
  std::vector<std::string> out;
  for (const char* s : utf8) out.push_back(platform::Utf8ToCp874(s));
  return out;
}

struct Words {
  std::vector<std::string> prefixes = Cp874({"บริษัท", "ห้างหุ้นส่วนจำกัด", "ร้าน", "หจก.", "บจก.", ""});
  // Many begin with a leading vowel: เ แ ใ ไ (and โ, which the key keeps).
  std::vector<std::string> first = Cp874({
      "เจริญ", "แสงทอง", "ใจดี", "ไทยรุ่งเรือง", "เอเชีย", "แก้วมณี", "ไพศาล", "เมืองทอง", "โชคดี",
      "สมบูรณ์", "รุ่งเรือง", "ศรีสยาม", "นำชัย", "มั่นคง", "ทวีทรัพย์", "ไชยา", "เพชรบุรี", "แม่กลอง",
      "ใบหยก", "ไม้ไทย", "เทพประทาน", "แหลมทอง", "ใหม่สยาม", "ไทยเจริญ", "กรุงเทพ", "สยามกลการ",
      "เกษตรภัณฑ์", "แสงเจริญ", "ไอศวรรย์", "เฮงหลี", "ชัยมงคล", "ปิยะพงษ์", "อุดมสุข", "เลิศล้ำ"});
  std::vector<std::string> second = Cp874({
      "พาณิชย์", "การค้า", "วัสดุ", "ก่อสร้าง", "อุตสาหกรรม", "เทรดดิ้ง", "อิเล็กทรอนิกส์", "ซัพพลาย",
      "เซ็นเตอร์", "ค้าไม้", "ฮาร์ดแวร์", "เคมีภัณฑ์", "อาหาร", "ขนส่ง", "เอ็นจิเนียริ่ง", "ออโตพาร์ท",
      "แพ็คเกจจิ้ง", "การพิมพ์", "เครื่องเขียน", "ไฟฟ้า", ""});
  std::vector<std::string> suffixes = Cp874({" จำกัด", " จำกัด (มหาชน)", "", "", " (สำนักงานใหญ่)"});
  std::vector<std::string> roads = Cp874({"ถนนสุขุมวิท", "ถนนพหลโยธิน", "ถนนเพชรเกษม", "ถนนรามคำแหง",
                                          "ถนนเจริญกรุง", "ถนนมิตรภาพ", "ถนนแจ้งวัฒนะ", "ซอยเอกมัย"});
  std::vector<std::string> districts = Cp874({"เขตบางรัก", "เขตวัฒนา", "เขตคลองเตย", "อำเภอเมือง",
                                              "อำเภอบางพลี", "เขตจตุจักร", "อำเภอแม่ริม", "เขตบางนา"});
  std::vector<std::string> provinces = Cp874({"กรุงเทพมหานคร", "นนทบุรี", "สมุทรปราการ", "เชียงใหม่",
                                              "ขอนแก่น", "ชลบุรี", "แพร่", "ระยอง", "เพชรบุรี"});
  std::vector<std::string> people = Cp874({"คุณสมชาย ใจดี", "คุณแก้ว ศรีสุข", "คุณไพโรจน์ เรืองศรี",
                                           "คุณเอกชัย มั่นคง", "คุณใหม่ แสงทอง", "คุณวิภา เลิศล้ำ"});
  std::vector<std::string> remarks = Cp874({"ลูกค้าประจำ", "ชำระเงินทุกสิ้นเดือน, โอนเข้าบัญชี",
                                            "ติดต่อฝ่ายบัญชี", "", "", "ส่งของเช้า"});
  std::string moo = platform::Utf8ToCp874("หมู่");
  std::string shop = platform::Utf8ToCp874("ร้าน");
  std::string and_word = platform::Utf8ToCp874("และ");
};

// A field as the sheet holds it: quoted when it has a comma or a quote,
// quotes inside doubled.
void Field(std::string& line, const std::string& text, bool first = false) {
  if (!first) line += ',';
  if (text.find_first_of(",\"") == std::string::npos) {
    line += text;
    return;
  }
  line += '"';
  for (char c : text) {
    if (c == '"') line += '"';
    line += c;
  }
  line += '"';
}

std::string Digits(Random& r, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += static_cast<char>('0' + r.Below(10));
  return s;
}

std::string Padded(std::uint32_t value, int width) {
  std::string s = std::to_string(value);
  while (static_cast<int>(s.size()) < width) s.insert(s.begin(), '0');
  return s;
}

// A code of the vendor with serial number n, in one of several styles.
std::string CodeFor(std::uint32_t n, Random& r) {
  static const char* const kLetters[] = {"ab", "Kt", "SP", "cm", "Th", "VN", "bk", "Ms"};
  switch (r.Below(4)) {
    case 0: return "V" + Padded(n, 6);
    case 1: return std::string(kLetters[n % 8]) + Padded(n, 6);
    case 2: return std::string(kLetters[(n / 8) % 8]) + "-" + Padded(n, 6);
    default: return std::string(1, static_cast<char>((n % 2 ? 'a' : 'A') + n % 26)) + Padded(n, 7);
  }
}

std::string OtherCase(std::string code) {
  for (char& c : code) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    else if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  }
  return code;
}

std::string Name(Random& r, const Words& w) {
  std::string name = r.Pick(w.prefixes);
  if (!name.empty()) name += ' ';
  name += r.Pick(w.first) + r.Pick(w.second);
  if (r.Chance(30)) name += ", " + w.and_word + " " + r.Pick(w.first);  // a comma: quoted
  if (r.Chance(10)) name = w.shop + " \"" + r.Pick(w.first) + "\"";      // quotes: doubled
  return name + r.Pick(w.suffixes);
}

std::string Date(Random& r) {
  return Padded(1 + r.Below(28), 2) + "/" + Padded(1 + r.Below(12), 2) + "/" + Padded(60 + r.Below(8), 2);
}

std::string Amount(Random& r) {
  const std::uint32_t baht = r.Below(2000000);
  std::string whole = std::to_string(baht);
  for (int i = static_cast<int>(whole.size()) - 3; i > 0; i -= 3) whole.insert(static_cast<std::size_t>(i), ",");
  const std::string text = whole + "." + Padded(r.Below(100), 2);
  switch (r.Below(20)) {
    case 0: return "(" + text + ")";
    case 1: return "-";
    case 2: return "";
    case 3: return "  " + text + " ";
    default: return text;
  }
}

std::string VendorType(Random& r) {
  switch (r.Below(40)) {
    case 0: return "";
    case 1: return "0";
    case 2: return "75";
    default: return std::to_string(1 + r.Below(60));
  }
}

std::string Row(std::uint32_t serial, std::vector<std::string>& codes, Random& r, const Words& w) {
  std::string code;
  const std::uint32_t kind = r.Below(1000);
  if (kind < 3) {
    code = "";
  } else if (kind < 6) {
    code = "X" + Padded(serial, 10);  // 11 bytes
  } else if (kind < 36 && !codes.empty()) {
    code = r.Pick(codes);  // repeated exactly
  } else if (kind < 56 && !codes.empty()) {
    code = OtherCase(r.Pick(codes));  // repeated in another case
  } else {
    code = CodeFor(serial, r);
    codes.push_back(code);
  }
  std::string line;
  Field(line, code, true);
  Field(line, Name(r, w));
  Field(line, std::to_string(1 + r.Below(999)) + "/" + std::to_string(1 + r.Below(99)) + " " + w.moo + " " +
                  std::to_string(1 + r.Below(12)) + " " + r.Pick(w.roads) + ", " + r.Pick(w.districts));
  Field(line, r.Pick(w.districts));
  Field(line, r.Pick(w.provinces));
  std::string phone = "0" + Digits(r, 1) + "-" + Digits(r, 3) + "-" + Digits(r, 4);
  if (r.Chance(300)) phone += ", 08" + Digits(r, 1) + "-" + Digits(r, 3) + "-" + Digits(r, 4);
  Field(line, phone);
  Field(line, r.Pick(w.people));
  Field(line, VendorType(r));
  Field(line, Digits(r, 13));
  Field(line, r.Chance(100) ? "1,500" : std::to_string(r.Pick(std::vector<int>{0, 7, 15, 30, 45, 60, 90})));
  Field(line, r.Chance(50) ? std::to_string(1 + r.Below(9)) + "/1/67" : Date(r));
  Field(line, r.Chance(20) ? "70000" : std::to_string(r.Below(100)));
  Field(line, Amount(r));
  Field(line, r.Chance(400) ? "" : Date(r));
  Field(line, r.Chance(600) ? "" : Date(r));
  Field(line, r.Pick(w.remarks));
  return line + "\r\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: bench-gen-sheet ROWS SEED OUT.csv\n");
    return 2;
  }
  const long rows = std::strtol(argv[1], nullptr, 10);
  const std::uint64_t seed = std::strtoull(argv[2], nullptr, 10);
  std::FILE* out = std::fopen(argv[3], "wb");
  if (rows < 0 || !out) {
    std::fprintf(stderr, "bench-gen-sheet: cannot write %s\n", argv[3]);
    return 2;
  }
  const Words words;
  std::string header;
  const char* const kHeader[] = {"รหัสเจ้าหนี้", "ชื่อเจ้าหนี้/ร้านค้า", "ที่อยู่", "อำเภอ/เขต", "จังหวัด",
                                 "โทรศัพท์", "ผู้ติดต่อ", "ประเภทเจ้าหนี้", "เลขประจำตัวผู้เสียภาษี",
                                 "เครดิต (วัน)", "วันที่เริ่ม", "ส่วนลด", "วงเงิน", "วันที่ติดต่อ",
                                 "วันที่ปรับปรุง", "หมายเหตุ"};
  for (const char* h : kHeader) Field(header, platform::Utf8ToCp874(h), header.empty());
  header += "\r\n";
  std::fwrite(header.data(), 1, header.size(), out);
  Random random(seed);
  std::vector<std::string> codes;
  for (long i = 1; i <= rows; ++i) {
    const std::string line = Row(static_cast<std::uint32_t>(i), codes, random, words);
    std::fwrite(line.data(), 1, line.size(), out);
  }
  if (std::fclose(out) != 0) {
    std::fprintf(stderr, "bench-gen-sheet: cannot write %s\n", argv[3]);
    return 2;
  }
  return 0;
}
