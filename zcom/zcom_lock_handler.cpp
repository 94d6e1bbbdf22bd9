/*
 * Completes pending calls. Finish makes each handler act once, so a later Signal or Fail does
 * nothing. A reply records result 1 and a failure records 0; the waiting caller is then released.
 */
#include "zcom_lock_handler.h"

#include "zcom_com_socket.h"
#include "zcom_lock.h"

void CZcomLockLockHandler::Signal() {
    if (!Finish()) return;
    result_ = 1;
    if (reply_lock_ != nullptr) reply_lock_->Unlock();
}

void CZcomLockLockHandler::Fail() {
    if (!Finish()) return;
    result_ = 0;
    // The caller on the reply lock finds this error on its request stream.
    stream_->SetError(ZCOM_ERROR_NOT_CONNECTED);
    if (reply_lock_ != nullptr) reply_lock_->Unlock();
}

void CZcomLockEventHandler::Signal() {
    if (!Finish()) return;
    result_ = 1;
    event_.Set();
}

void CZcomLockEventHandler::Fail() {
    if (!Finish()) return;
    result_ = 0;
    event_.Set();
}
