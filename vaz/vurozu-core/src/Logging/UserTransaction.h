#pragma once

namespace duzuraz::DURAdiroz {

// A process-wide marker: the log records made while a user's request is handled share one
// transaction id (the system data's xid). Transactions nest; the id is set by the outermost
// Begin and cleared when the count returns to 0.
class UserTransaction {
public:
    static void Begin();
    static void End();
    // The nesting count, for tests.
    static int depth();
};

// Inside a user transaction from construction to destruction.
class UserTransactionScoped {
public:
    UserTransactionScoped() { UserTransaction::Begin(); }
    ~UserTransactionScoped() { UserTransaction::End(); }
    UserTransactionScoped(const UserTransactionScoped&) = delete;
    UserTransactionScoped& operator=(const UserTransactionScoped&) = delete;
};

}  // namespace duzuraz::DURAdiroz
