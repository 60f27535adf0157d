// The checker's texts for the user, in both languages (platform/language.h):
// the places it names ("APFILE01.IX key 2 page 12 item 3") and the faults it
// finds there, and why a file could not be read. Every text is given in
// English, so the window program, the engine tests and every program that has
// not chosen a language see the English lines; a command-line program that
// chose Thai gets each line in Thai.
//
// A fault line is "<place>: <what>". A place is the bare file name followed by
// its parts, each part a twin below applied to the place so far (%1). File
// names, numbers and keys (%2 ... in the patterns) are the same in both
// languages; keys stay between their double quotes.
#pragma once

#include "platform/language.h"

namespace isam::texts {

using platform::Language;
using platform::TextTwin;

constexpr Language kGiven = Language::kEnglish;

// ---- places: %1 the place so far
inline constexpr TextTwin kPlaceHeader{"%1 ส่วนหัว", "%1 header", kGiven};
inline constexpr TextTwin kPlaceHeaderSlot{"%1 ช่องส่วนหัว", "%1 header slot", kGiven};
inline constexpr TextTwin kPlaceFreeChain{"%1 สายช่องว่าง", "%1 free chain", kGiven};
// %2 the number
inline constexpr TextTwin kPlaceKey{"%1 คีย์ %2", "%1 key %2", kGiven};
inline constexpr TextTwin kPlacePage{"%1 หน้า %2", "%1 page %2", kGiven};
inline constexpr TextTwin kPlaceItem{"%1 รายการ %2", "%1 item %2", kGiven};
inline constexpr TextTwin kPlaceRecord{"%1 ระเบียน %2", "%1 record %2", kGiven};

// ---- data header
inline constexpr TextTwin kHeaderShort{"แฟ้มมีเพียง %1 ไบต์ แต่ส่วนหัวต้องมี %2 ไบต์",
                                       "file holds %1 bytes, the header needs %2", kGiven};
inline constexpr TextTwin kRecordLengthBelow{"ความยาวระเบียน %1 น้อยกว่า %2", "record length %1 below %2", kGiven};
inline constexpr TextTwin kSlotsNegative{"จำนวนช่องที่ใช้ %1 ติดลบ", "slots in use %1 is negative", kGiven};
inline constexpr TextTwin kFreeRecordsNegative{"จำนวนระเบียนว่าง %1 ติดลบ", "free records %1 is negative", kGiven};
inline constexpr TextTwin kKeyCountOutside{"จำนวนคีย์ %1 อยู่นอกช่วง 0..%2", "number of keys %1 outside 0..%2", kGiven};
inline constexpr TextTwin kInUse{"ยังมีเครื่องหมายกำลังใช้งานอยู่ แสดงว่าปิดแฟ้มไม่เรียบร้อย", "in use: not closed properly",
                                 kGiven};
inline constexpr TextTwin kInUseMarkOther{"เครื่องหมายกำลังใช้งานเป็น %1 ซึ่งไม่ใช่ 0 หรือ 1",
                                          "in-use mark %1 is neither 0 nor 1", kGiven};
inline constexpr TextTwin kSlotsBeyondFile{"ส่วนหัวระบุช่องที่ใช้ %1 ช่อง แต่แฟ้มมีช่องระเบียนเต็มช่องเพียง %2 ช่อง",
                                           "slots in use %1, but the file holds %2 whole record slots", kGiven};
// %1 the size, %2 the slots in use, %3 the record length, %4 the size expected
inline constexpr TextTwin kDataSize{"แฟ้มมี %1 ไบต์ แต่ควรมี (%2 ช่องที่ใช้ + 1) x %3 = %4 ไบต์",
                                    "file holds %1 bytes, (%2 slots in use + 1) x %3 = %4 expected", kGiven};
inline constexpr TextTwin kByteNotZero{"ไบต์ที่ %1 ไม่เป็นศูนย์", "byte %1 is not zero", kGiven};

// ---- free chains: where a link was read, then what is wrong with it
inline constexpr TextTwin kChainHead{"ต้นสาย", "head", kGiven};
inline constexpr TextTwin kRecordLinksTo{"ระเบียน %1 ชี้ต่อไปที่", "record %1 links to", kGiven};
inline constexpr TextTwin kPageLinksTo{"หน้า %1 ชี้ต่อไปที่", "page %1 links to", kGiven};
// %1 where, %2 the link, %3 the highest number in use
inline constexpr TextTwin kLinkOutside{"%1 %2 ซึ่งอยู่นอกช่วง 1..%3 และไม่ใช่ -1", "%1 %2, outside 1..%3 and not -1",
                                       kGiven};
inline constexpr TextTwin kLinkCycle{"%1 %2 ซึ่งอยู่ในสายแล้ว (วนซ้ำ)", "%1 %2, which is already on the chain (cycle)",
                                     kGiven};
inline constexpr TextTwin kSlotBeyondFile{"ช่องนี้อยู่เลยท้ายแฟ้ม", "slot lies beyond the end of the file", kGiven};
// %1 the members found, %2 the count of the header
inline constexpr TextTwin kChainHoldsRecord{"ในสายมี %1 ระเบียน แต่ส่วนหัวระบุ %2",
                                            "holds %1 record, header says %2", kGiven};
inline constexpr TextTwin kChainHoldsRecords{"ในสายมี %1 ระเบียน แต่ส่วนหัวระบุ %2",
                                             "holds %1 records, header says %2", kGiven};
inline constexpr TextTwin kChainHoldsPage{"ในสายมี %1 หน้า แต่ส่วนหัวระบุ %2", "holds %1 page, header says %2",
                                          kGiven};
inline constexpr TextTwin kChainHoldsPages{"ในสายมี %1 หน้า แต่ส่วนหัวระบุ %2", "holds %1 pages, header says %2",
                                           kGiven};

// ---- key headers and the index file
inline constexpr TextTwin kBeyondFile{"อยู่เลยท้ายแฟ้ม", "lies beyond the end of the file", kGiven};
inline constexpr TextTwin kItemsAbove{"จำนวนรายการต่อหน้า %1 มากกว่า %2", "items per page %1 above %2", kGiven};
inline constexpr TextTwin kPageSizeItems{"ขนาดหน้า %1 บรรจุรายการ %2 รายการได้ไม่พอดี",
                                         "page size %1 does not hold %2 whole items", kGiven};
inline constexpr TextTwin kPageSizeKeyLength{"ขนาดหน้า %1 ให้ความยาวคีย์ %2 ซึ่งอยู่นอกช่วง 1..%3",
                                             "page size %1 gives key length %2, outside 1..%3", kGiven};
inline constexpr TextTwin kItemsMust{"จำนวนรายการต่อหน้า %1 แต่หน้าต้องบรรจุ %2 รายการ",
                                     "items per page %1, pages must hold %2", kGiven};
inline constexpr TextTwin kPagesNegative{"จำนวนหน้าที่ใช้ %1 ติดลบ", "pages in use %1 is negative", kGiven};
inline constexpr TextTwin kFreePagesNegative{"จำนวนหน้าว่าง %1 ติดลบ", "free pages %1 is negative", kGiven};
inline constexpr TextTwin kStoredNegative{"จำนวนคีย์ที่เก็บ %1 ติดลบ", "keys stored %1 is negative", kGiven};
inline constexpr TextTwin kDuplicatesFlag{"ค่าอนุญาตคีย์ซ้ำเป็น %1 ซึ่งไม่ใช่ 0 หรือ 1",
                                          "duplicates flag %1 is neither 0 nor 1", kGiven};
inline constexpr TextTwin kIndexSizeSections{"แฟ้มมี %1 ไบต์ ซึ่งไม่ใช่จำนวนเต็มของส่วนละ %2 ไบต์",
                                             "file holds %1 bytes, not a whole number of %2-byte sections", kGiven};
inline constexpr TextTwin kIndexSizePages{"แฟ้มมี %1 ส่วนของหน้า แต่มีคีย์ที่ใช้ %2 หน้า",
                                          "file holds %1 page sections, a key uses %2", kGiven};

// ---- the tree: a page as its referrer names it (%1 the page) ...
inline constexpr TextTwin kRootPage{"หน้าราก %1", "root page %1", kGiven};
inline constexpr TextTwin kLeftmostChildPage{"หน้าลูกซ้ายสุด %1", "leftmost child page %1", kGiven};
inline constexpr TextTwin kChildPage{"หน้าลูก %1", "child page %1", kGiven};
// ... and why it is not visited: %1 that name
inline constexpr TextTwin kDeeper{"%1 อยู่ลึกเกิน %2 ชั้น", "%1 lies deeper than %2 levels", kGiven};
inline constexpr TextTwin kPageOutside{"%1 อยู่นอกช่วง 1..%2 (จำนวนหน้าที่ใช้)", "%1 outside 1..%2 (pages in use)",
                                       kGiven};
inline constexpr TextTwin kAlreadyInTree{"%1 อยู่ในต้นไม้แล้ว (วนซ้ำหรือใช้หน้าร่วมกัน)",
                                         "%1 is already part of the tree (cycle or shared page)", kGiven};
inline constexpr TextTwin kOnFreeChainToo{"อยู่ในสายหน้าว่างด้วย", "is on the free chain too", kGiven};
inline constexpr TextTwin kItemCountOutside{"จำนวนรายการ %1 อยู่นอกช่วง 1..%2", "item count %1 outside 1..%2", kGiven};
inline constexpr TextTwin kItemCountBelow{"จำนวนรายการ %1 น้อยกว่า %2 ในหน้าที่ไม่ใช่หน้าราก",
                                          "item count %1 below %2 in a page other than the root", kGiven};
inline constexpr TextTwin kKeyLengthByte{"ไบต์ความยาวคีย์ %1 มากกว่าความยาวคีย์ %2",
                                         "key length byte %1 above the key length %2", kGiven};
inline constexpr TextTwin kOutOfOrder{"เรียงลำดับผิด", "out of order", kGiven};
inline constexpr TextTwin kNotAboveSeparator{"ไม่มากกว่าตัวคั่นก่อนหน้านี้ในหน้าแม่",
                                             "not above the separator before this page in its parent", kGiven};
inline constexpr TextTwin kNotBelowSeparator{"ไม่น้อยกว่าตัวคั่นหลังหน้านี้ในหน้าแม่",
                                             "not below the separator after this page in its parent", kGiven};
inline constexpr TextTwin kRecordOutside{"ระเบียน %1 อยู่นอกช่วง 1..%2 (จำนวนช่องที่ใช้)",
                                         "record %1 outside 1..%2 (slots in use)", kGiven};
inline constexpr TextTwin kRecordFreed{"ระเบียน %1 อยู่ในสายระเบียนว่าง", "record %1 is on the record free chain",
                                       kGiven};
inline constexpr TextTwin kNoChild{"ไม่มีหน้าลูกในหน้าภายใน", "no child page in an inner page", kGiven};
inline constexpr TextTwin kChildInLeaf{"มีหน้าลูก %1 ในหน้าใบ", "child page %1 in a leaf", kGiven};
// %1 the record, %2 the key it gives, %3 the key of the entry
inline constexpr TextTwin kWrongKey{"ระเบียน %1 ให้คีย์ \"%2\" แต่รายการนี้เก็บ \"%3\"",
                                    "record %1 gives the key \"%2\", the entry holds \"%3\"", kGiven};
inline constexpr TextTwin kLeafDepth{"หน้าใบอยู่ที่ชั้น %1 แต่หน้าใบอื่นอยู่ที่ชั้น %2",
                                     "leaf at depth %1, other leaves at depth %2", kGiven};
inline constexpr TextTwin kStoredFound{"ส่วนหัวระบุคีย์ที่เก็บ %1 แต่ในต้นไม้มี %2",
                                       "keys stored %1, but the tree holds %2", kGiven};
// %1 pages in use, %2 in the tree, %3 on the free chain, %4 the first page in neither
inline constexpr TextTwin kPageAccount{"ส่วนหัวระบุหน้าที่ใช้ %1 แต่ในต้นไม้มี %2 และในสายหน้าว่างมี %3",
                                       "pages in use %1, but the tree holds %2 and the free chain %3", kGiven};
inline constexpr TextTwin kPageAccountLost{
    "ส่วนหัวระบุหน้าที่ใช้ %1 แต่ในต้นไม้มี %2 และในสายหน้าว่างมี %3 (หน้า %4 ไม่อยู่ทั้งสองแห่ง)",
    "pages in use %1, but the tree holds %2 and the free chain %3 (page %4 is in neither)", kGiven};

// ---- live records against the indexes
inline constexpr TextTwin kNamedTwice{"มี %1 รายการในคีย์ %2 ที่ชี้มาที่ระเบียนนี้", "%1 entries name it in key %2",
                                      kGiven};
inline constexpr TextTwin kNoEntry{"ระเบียนนี้ใช้งานอยู่ แต่ไม่มีรายการใดในคีย์ %1 ชี้มา",
                                   "live, but no entry of key %1 names it", kGiven};
// %2 the key the record gives
inline constexpr TextTwin kNoEntryForKey{"ระเบียนนี้ใช้งานอยู่ แต่ไม่มีรายการใดในคีย์ %1 ชี้มา (คีย์ของระเบียนคือ \"%2\")",
                                         "live, but no entry of key %1 names it (its key \"%2\")", kGiven};

// ---- files that cannot be read: %1 the file, %2 why
inline constexpr TextTwin kCannotOpen{"%1: เปิดแฟ้มไม่ได้: %2", "%1: cannot open: %2", kGiven};
// %2 the offset, %3 why
inline constexpr TextTwin kCannotRead{"%1: อ่านแฟ้มที่ตำแหน่ง %2 ไม่ได้: %3", "%1: cannot read at offset %2: %3",
                                      kGiven};
inline constexpr TextTwin kCannotGetSize{"%1: หาขนาดแฟ้มไม่ได้: %2", "%1: cannot get the file size: %2", kGiven};
inline constexpr TextTwin kFileNotFound{"ไม่พบแฟ้ม", "file not found", kGiven};
inline constexpr TextTwin kPathNotFound{"ไม่พบโฟลเดอร์", "path not found", kGiven};
inline constexpr TextTwin kAccessDenied{"ไม่มีสิทธิ์เข้าถึง", "access denied", kGiven};
inline constexpr TextTwin kSharingViolation{"โปรแกรมอื่นเปิดแฟ้มนี้ไว้โดยไม่ให้ใช้ร่วม",
                                            "opened without sharing by another program", kGiven};
inline constexpr TextTwin kTooManyOpenFiles{"เปิดแฟ้มไว้มากเกินไป", "too many open files", kGiven};
inline constexpr TextTwin kInvalidName{"ชื่อแฟ้มไม่ถูกต้อง", "invalid file name", kGiven};
inline constexpr TextTwin kOtherError{"ข้อผิดพลาด %1", "error %1", kGiven};

// ---- listing one index: %1 the data file, %2 the key asked for, %3 the keys it has
inline constexpr TextTwin kNoSuchKey{"%1: ไม่มีคีย์ %2 แฟ้มนี้มี %3 คีย์", "%1: no key %2, the fileblock has %3",
                                     kGiven};

}  // namespace isam::texts
