// The design of the recovery dialog shared by the window toolkits: its
// client size in pixels at 96 DPI, the explanation's box and its text.
#pragma once

namespace filer::recovery_dialog_design {

constexpr int kClientWidth = 496;
constexpr int kClientHeight = 345;
constexpr int kExplanationWidth = 429;
constexpr int kExplanationHeight = 144;

// Why the dialog appears and what the user should compare (UTF-8 here,
// code page 874 in the program).
constexpr const char* kExplanation =
    "เนื่องจาก โปรแกรมได้ตรวจพบแฟ้ม .SAV หรือ .IX~ ซึ่งเป็นแฟ้มชั่วคราวที่ถูกสร้างขึ้นขณะทำการ \""
    "แก้ไขแฟ้มข้อมูลที่เสียหาย\" "
    "ซึ่งจะถูกลบเมื่อการทำงานเสร็จสมบูรณ์ "
    "แต่หากการทำงานยังไม่สมบูรณ์ เช่น ผู้ใช้ยกเลิกเอง, "
    "ไฟดับ หรือปิดเครื่องกลางคัน "
    "แฟ้มดังกล่าวจะยังคงอยู่ ดังนั้น "
    "จึงขอให้ท่านทำการตรวจสอบขนาดของแฟ้มทั้งสอง "
    "ซึ่งถ้าหากแฟ้มใดมีขนาดใหญ่กว่า "
    "ก็น่าจะเป็นแฟ้มข้อมูลจริงของท่าน "
    "จึงควรลบแฟ้มข้อมูลที่ไม่ถูกต้องและเปลี่ยนแฟ้ม .SAV "
    "หรือ .IX~ กลับมาใช้งาน (หรือแก้ไข) ตามปกติ "
    "(ควรมีการสำรองข้อมูลก่อนทำขั้นตอนนี้)";

}  // namespace filer::recovery_dialog_design
