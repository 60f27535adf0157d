/*
 * Wraps a yes/no recovery dialog so that a No is explained in a box before the answer reaches the
 * caller.
 */
#include "app/RecoveryDeclined.h"

#include "platform/text.h"
#include "ui/Messages.h"

namespace app {

std::string RecoveryDeclinedText(const ui::RecoveryOffer& offer) {
  return platform::Utf8ToCp874("ท่านเลือก No: ไม่ได้เปลี่ยนแฟ้มใดเลย แฟ้มชั่วคราวของการซ่อม ") + offer.file_name +
         platform::Utf8ToCp874(
             " และแฟ้มข้อมูลปกติถูกปล่อยไว้ตามเดิม\n"
             "โปรแกรมจะปิดตัวลงโดยไม่เปิดแฟ้มข้อมูลของบริษัทนี้\n"
             "ครั้งหน้าที่เปิดโปรแกรมและเลือกบริษัทนี้ โปรแกรมจะถามเรื่องแฟ้มนี้อีกครั้ง "
             "(ควรสำรองข้อมูลและเปรียบเทียบขนาดของแฟ้มทั้งสองก่อนตอบ Yes)");
}

RecoveryDialog TellingNo(RecoveryDialog dialog) {
  // The closure owns the moved-in dialog, so it may outlive this call; an empty dialog throws only
  // when an offer is made.
  return [dialog = std::move(dialog)](const ui::RecoveryOffer& offer) {
    if (dialog(offer)) return true;
    ui::ShowInformation(RecoveryDeclinedText(offer));
    return false;
  };
}

}  // namespace app
