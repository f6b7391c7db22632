#include "quillet/shell/forms.h"

#include "quillet/books/tfr_zhangben.h"
#include "quillet/books/tnew_zhangben.h"
#include "quillet/books/tqiehuan.h"
#include "quillet/books/tqiehuan_beizhu.h"
#include "quillet/books/tqiehuan_cmm.h"
#include "quillet/core/sqlitestore.h"
#include "quillet/details/tedit_mingxi.h"
#include "quillet/details/tmingxi.h"
#include "quillet/details/tnew_mingxi.h"
#include "quillet/entries/tedit_shouru.h"
#include "quillet/entries/tedit_zhichu.h"
#include "quillet/entries/tlist.h"
#include "quillet/entries/tnew_shouru.h"
#include "quillet/entries/tnew_zhichu.h"
#include "quillet/info/tabout.h"
#include "quillet/info/thelp.h"
#include "quillet/info/thezi.h"
#include "quillet/info/ttobrisk.h"
#include "quillet/reports/tzongtongji.h"
#include "quillet/security/tset_mima.h"
#include "quillet/shell/handler.h"
#include "quillet/shell/tmain.h"
#include "quillet/widgets/picklistcompleter.h"

#include <QLineEdit>

FormOwner::FormOwner()
{
    Forms& f = f_;
    try {
        f.main = new Tmain;
        f.DataModule2 = new SqliteStore;
        f.main->bindData(f.DataModule2);
        f.help = new Thelp;
        f.about = new Tabout;
        f.hezi = new Thezi;
        f.new_shouru = new Tnew_shouru(f.DataModule2);
        f.new_zhichu = new Tnew_zhichu(f.DataModule2);
        f.edit_shouru = new Tedit_shouru(f.DataModule2);
        f.new_zhangben = new Tnew_zhangben(f.DataModule2);
        f.qiehuan = new Tqiehuan(f.DataModule2);
        f.edit_zhichu = new Tedit_zhichu(f.DataModule2);
        f.qiehuan_beizhu = new Tqiehuan_beizhu(f.DataModule2);
        f.qiehuan_cmm = new Tqiehuan_cmm(f.DataModule2);
        f.qiehuan->setBookEditors(f.qiehuan_cmm, f.qiehuan_beizhu);
        f.list = new Tlist(f.DataModule2);
        for (EntryDialog* d :
             std::initializer_list<EntryDialog*>{f.new_shouru, f.new_zhichu, f.edit_shouru, f.edit_zhichu})
            d->setPickList(f.list);
        f.mingxi = new Tmingxi(f.DataModule2);
        f.edit_mingxi = new Tedit_mingxi(f.DataModule2);
        f.new_mingxi = new Tnew_mingxi(f.DataModule2);
        f.set_mima = new Tset_mima(f.DataModule2, f.main);
        f.tobrisk = new Ttobrisk;
        f.zongtongji = new Tzongtongji(f.DataModule2);

        f.main->bindDialogs({f.help, f.about, f.hezi, f.zongtongji, f.set_mima, f.tobrisk});
        onSignal(f.mingxi, &Tmingxi::addRequested, f.new_mingxi, &Tnew_mingxi::openFor);
        onSignal(f.mingxi, &Tmingxi::editRequested, f.edit_mingxi, &Tedit_mingxi::openFor);
        // Summaries and counterparties complete from the pick lists as they are typed.
        for (EntryDialog* e : {static_cast<EntryDialog*>(f.new_shouru), static_cast<EntryDialog*>(f.new_zhichu),
                               static_cast<EntryDialog*>(f.edit_shouru), static_cast<EntryDialog*>(f.edit_zhichu)}) {
            PickListCompleter::install(e->bsSkinEdit4, f.DataModule2->Query_qx_a1);
            PickListCompleter::install(e->bsSkinEdit5, f.DataModule2->Query_qx_a2);
        }
        PickListCompleter::install(f.new_mingxi->bsSkinEdit2, f.DataModule2->Query_qx_a1);
        PickListCompleter::install(f.edit_mingxi->bsSkinEdit2, f.DataModule2->Query_qx_a1);
        f.main->Fr_zhangben1->setDialogs({f.main, f.new_zhangben, f.qiehuan, f.new_shouru, f.new_zhichu, f.edit_shouru,
                                          f.edit_zhichu, f.mingxi, f.help});
    } catch (...) {
        destroy();
        throw;
    }
}

FormOwner::~FormOwner()
{
    destroy();
}

void FormOwner::destroy() noexcept
{
    Forms& f = f_;
    delete f.zongtongji;
    delete f.tobrisk;
    delete f.set_mima;
    delete f.new_mingxi;
    delete f.edit_mingxi;
    delete f.mingxi;
    delete f.list;
    delete f.qiehuan_cmm;
    delete f.qiehuan_beizhu;
    delete f.edit_zhichu;
    delete f.qiehuan;
    delete f.new_zhangben;
    delete f.edit_shouru;
    delete f.new_zhichu;
    delete f.new_shouru;
    delete f.hezi;
    delete f.about;
    delete f.help;
    delete f.main;
    delete f.DataModule2;
    f = Forms{};
}
