/*
 * Turns a withdrawal state into the box's tag, tick and caption, any state but 1 or 2 counting as
 * in stock.
 */
#include "catalogue/CatalogueFields.h"

namespace sx {

void SetWithdrawalBox(CatalogueFields& window, int state)
{
    WithdrawalBox& box = window.CBzyoseki;
    switch (state) {
    case 1: box = {1, true, u"除籍資料"}; break;
    case 2: box = {2, true, u"不明資料"}; break;
    default: box = {0, false, u"除籍資料"}; break;
    }
}

void AdvanceWithdrawalBox(CatalogueFields& window)
{
    SetWithdrawalBox(window, (window.CBzyoseki.tag + 1) % 3);
}

} // namespace sx
