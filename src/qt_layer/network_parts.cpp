/*
 * Supplies the two functions that build a downloader and an instrument connection, gathered in one
 * table of pointers. NewDownloader only sets up its object, while ConnectTcp opens the connection
 * before it returns.
 */
#include "network_parts.h"

#include "qt_downloader.h"
#include "qt_instrument_transport.h"

namespace qlr::qt_layer {
namespace {

std::unique_ptr<Downloader> NewDownloader(QWidget* parent, std::function<QString()> url,
                                          std::function<QVariant()> timeoutSeconds) {
    auto downloader = std::make_unique<QtDownloader>(parent);
    downloader->SetUrlSource(std::move(url));
    downloader->SetTimeoutSource(std::move(timeoutSeconds));
    return downloader;
}

std::unique_ptr<instrument::Transport> ConnectTcp(const std::atomic<bool>& cancelled,
                                                  const char* peer, const QString& host,
                                                  quint16 port, int timeoutMs, std::string& error) {
    // The transport keeps a reference to cancelled, so the flag must outlive it.
    auto transport = std::make_unique<QtTcpTransport>(cancelled, peer);
    if (!transport->Connect(host, port, timeoutMs, error)) {
        // The unconnected transport is destroyed here; error already holds the reason.
        return nullptr;
    }
    return transport;
}

} // namespace

const NetworkParts& LinkedNetworkParts() {
    // Static, so the reference and the address taken from it stay good after the return.
    static const NetworkParts parts{&NewDownloader, &ConnectTcp};
    return parts;
}

} // namespace qlr::qt_layer
