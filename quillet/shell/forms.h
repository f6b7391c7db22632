#pragma once

#include "quillet/common/firstuse.h"

class Tmain;
class SqliteStore;
class Thelp;
class Tabout;
class Thezi;
class Tnew_shouru;
class Tnew_zhichu;
class Tedit_shouru;
class Tnew_zhangben;
class Tqiehuan;
class Tedit_zhichu;
class Tqiehuan_beizhu;
class Tqiehuan_cmm;
class Tlist;
class Tmingxi;
class Tedit_mingxi;
class Tnew_mingxi;
class Tset_mima;
class Ttobrisk;
class Tzongtongji;

// The twenty forms. The main window and the data module exist from the start; the others are
// made when first used (opened, or asked for by a test or benchmark).
struct Forms {
    Tmain* main = nullptr;
    SqliteStore* DataModule2 = nullptr;
    FirstUse<Thelp> help;
    FirstUse<Tabout> about;
    FirstUse<Thezi> hezi;
    FirstUse<Tnew_shouru> new_shouru;
    FirstUse<Tnew_zhichu> new_zhichu;
    FirstUse<Tedit_shouru> edit_shouru;
    FirstUse<Tnew_zhangben> new_zhangben;
    FirstUse<Tqiehuan> qiehuan;
    FirstUse<Tedit_zhichu> edit_zhichu;
    FirstUse<Tqiehuan_beizhu> qiehuan_beizhu;
    FirstUse<Tqiehuan_cmm> qiehuan_cmm;
    FirstUse<Tlist> list;
    FirstUse<Tmingxi> mingxi;
    FirstUse<Tedit_mingxi> edit_mingxi;
    FirstUse<Tnew_mingxi> new_mingxi;
    FirstUse<Tset_mima> set_mima;
    FirstUse<Ttobrisk> tobrisk;
    FirstUse<Tzongtongji> zongtongji;
};

// Owns the forms of one run: creates the main window and the data module, and says how each other
// form is made when first used (the store and the few others it needs, the requests between them);
// destroys what was made, the main window and the data module last. A data file error throws, and
// what was created is destroyed again.
class FormOwner {
public:
    FormOwner();
    ~FormOwner();
    FormOwner(const FormOwner&) = delete;
    FormOwner& operator=(const FormOwner&) = delete;

    const Forms& forms() const { return f_; }

private:
    void destroy() noexcept;
    Forms f_;
};
