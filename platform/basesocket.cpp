#include "platform/basesocket.h"

#include "platform/tcpsocket.h"
#include "platform/tlssocket.h"

std::unique_ptr<BaseSocket> BaseSocket::Create(bool tls)
{
    if (tls)
        return std::make_unique<TLSSocket>();
    return std::make_unique<TCPSocket>();
}
