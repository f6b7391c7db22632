/*
 * Creates the main window and the SQLite store at once, then gives every other form a factory that
 * builds and wires it when first used. Factories see the store either as a Store or as
 * SqliteStore, and some capture the Forms struct by reference so they can reach sibling forms when
 * they run. destroy deletes the forms that were made, in reverse order of registration, then the
 * main window and the store last.
 */
#include "quillet/shell/forms.h"

#include "quillet/books/tfr_zhangben.h"
#include "quillet/books/tnew_zhangben.h"
#include "quillet/books/tqiehuan.h"
#include "quillet/books/tqiehuan_beizhu.h"
#include "quillet/books/tqiehuan_cmm.h"
#include "quillet/common/handler.h"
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
#include "quillet/shell/tmain.h"
#include "quillet/widgets/picklistcompleter.h"

#include <QLineEdit>

#include <memory>

namespace {

// Made and wired, or not made at all.
template <typename T, typename Wire> T* made(T* window, Wire wire)
{
    // While wire runs, the window belongs to the unique_ptr, so a throwing wire deletes it.
    // Ownership passes to the caller only after wiring succeeds.
    std::unique_ptr<T> owned(window);
    wire(window);
    return owned.release();
}

} // namespace

FormOwner::FormOwner()
{
    Forms& f = f_;
    try {
        f.main = new Tmain;
        f.DataModule2 = new SqliteStore;
        // The main window is bound before any factory is set, because bindData builds the frames
        // that need the store.
        f.main->bindData(f.DataModule2);
        SqliteStore* data = f.DataModule2;
        // The windows that speak to the store only in the terms of the books.
        Store* store = data;
        f.help = FirstUse<Thelp>([] { return new Thelp; });
        f.about = FirstUse<Tabout>([] { return new Tabout; });
        f.hezi = FirstUse<Thezi>([] { return new Thezi; });
        // Summaries and counterparties complete from the pick lists as they are typed.
        const auto entry = [&f, data](EntryDialog* e) {
            e->setPickList(f.list);
            PickListCompleter::install(e->bsSkinEdit4, data->Query_qx_a1);
            PickListCompleter::install(e->bsSkinEdit5, data->Query_qx_a2);
        };
        f.new_shouru = FirstUse<Tnew_shouru>([=] { return made(new Tnew_shouru(data), entry); });
        f.new_zhichu = FirstUse<Tnew_zhichu>([=] { return made(new Tnew_zhichu(data), entry); });
        f.edit_shouru = FirstUse<Tedit_shouru>([=] { return made(new Tedit_shouru(data), entry); });
        f.new_zhangben = FirstUse<Tnew_zhangben>([store] { return new Tnew_zhangben(store); });
        f.qiehuan = FirstUse<Tqiehuan>([&f, store] {
            // f.qiehuan_cmm and f.qiehuan_beizhu are assigned below. They are read through the
            // reference when qiehuan is first built.
            return made(new Tqiehuan(store), [&f](Tqiehuan* q) { q->setBookEditors(f.qiehuan_cmm, f.qiehuan_beizhu); });
        });
        f.edit_zhichu = FirstUse<Tedit_zhichu>([=] { return made(new Tedit_zhichu(data), entry); });
        f.qiehuan_beizhu = FirstUse<Tqiehuan_beizhu>([store] { return new Tqiehuan_beizhu(store); });
        f.qiehuan_cmm = FirstUse<Tqiehuan_cmm>([store] { return new Tqiehuan_cmm(store); });
        f.list = FirstUse<Tlist>([data] { return new Tlist(data); });
        f.mingxi = FirstUse<Tmingxi>([&f, data] {
            return made(new Tmingxi(data), [&f](Tmingxi* m) {
                // f.new_mingxi is read only when a request arrives, not when mingxi is built.
                onSignal(m, &Tmingxi::addRequested, m, [&f](const QString& id) { f.new_mingxi->openFor(id); });
                onSignal(m, &Tmingxi::editRequested, m, [&f](const Detail& line) { f.edit_mingxi->openFor(line); });
            });
        });
        f.edit_mingxi = FirstUse<Tedit_mingxi>([data] {
            return made(new Tedit_mingxi(data),
                        [data](Tedit_mingxi* e) { PickListCompleter::install(e->bsSkinEdit2, data->Query_qx_a1); });
        });
        f.new_mingxi = FirstUse<Tnew_mingxi>([data] {
            return made(new Tnew_mingxi(data),
                        [data](Tnew_mingxi* e) { PickListCompleter::install(e->bsSkinEdit2, data->Query_qx_a1); });
        });
        f.set_mima = FirstUse<Tset_mima>([&f, store] { return new Tset_mima(store, f.main); });
        f.tobrisk = FirstUse<Ttobrisk>([] { return new Ttobrisk; });
        f.zongtongji = FirstUse<Tzongtongji>([data] { return new Tzongtongji(data); });

        // Runs after every factory above is assigned, so the handles passed on are complete.
        f.main->bindDialogs({f.help, f.about, f.hezi, f.zongtongji, f.set_mima, f.tobrisk});
        f.main->Fr_zhangben1->setDialogs({f.main, f.new_zhangben, f.qiehuan, f.new_shouru, f.new_zhichu, f.edit_shouru,
                                          f.edit_zhichu, f.mingxi, f.help});
    } catch (...) {
        // The destructor does not run for a constructor that throws. destroy therefore removes
        // whatever was created so far, and then the error is passed on.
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
    delete f.zongtongji.made();
    delete f.tobrisk.made();
    delete f.set_mima.made();
    delete f.new_mingxi.made();
    delete f.edit_mingxi.made();
    delete f.mingxi.made();
    delete f.list.made();
    delete f.qiehuan_cmm.made();
    delete f.qiehuan_beizhu.made();
    delete f.edit_zhichu.made();
    delete f.qiehuan.made();
    delete f.new_zhangben.made();
    delete f.edit_shouru.made();
    delete f.new_zhichu.made();
    delete f.new_shouru.made();
    delete f.hezi.made();
    delete f.about.made();
    delete f.help.made();
    // The store is deleted after every window that was given it.
    delete f.main;
    delete f.DataModule2;
    // Resets main and DataModule2 to null, so the struct matches a freshly constructed one.
    f = Forms{};
}
