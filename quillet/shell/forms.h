#pragma once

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

// The twenty forms, in their creation order.
struct Forms {
    Tmain* main = nullptr;
    SqliteStore* DataModule2 = nullptr;
    Thelp* help = nullptr;
    Tabout* about = nullptr;
    Thezi* hezi = nullptr;
    Tnew_shouru* new_shouru = nullptr;
    Tnew_zhichu* new_zhichu = nullptr;
    Tedit_shouru* edit_shouru = nullptr;
    Tnew_zhangben* new_zhangben = nullptr;
    Tqiehuan* qiehuan = nullptr;
    Tedit_zhichu* edit_zhichu = nullptr;
    Tqiehuan_beizhu* qiehuan_beizhu = nullptr;
    Tqiehuan_cmm* qiehuan_cmm = nullptr;
    Tlist* list = nullptr;
    Tmingxi* mingxi = nullptr;
    Tedit_mingxi* edit_mingxi = nullptr;
    Tnew_mingxi* new_mingxi = nullptr;
    Tset_mima* set_mima = nullptr;
    Ttobrisk* tobrisk = nullptr;
    Tzongtongji* zongtongji = nullptr;
};

// Owns the forms of one run: creates all twenty in order, hands each the store and the few others
// it needs, and wires the requests between them; destroys them in reverse order. A data file error
// throws, and what was created is destroyed again.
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
