#include "http_server.hpp"

#include "dashboard.hpp"

#include <algorithm>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <cstdio>
#include <mutex>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <optional>
#include <pthread.h>
#include <random>
#include <sstream>
#include <sys/socket.h>
#include <thread>

namespace ts {

namespace beast = boost::beast;
namespace http = beast::http;
namespace asio = boost::asio;
using tcp = asio::ip::tcp;

std::string keyedHash(const std::string& key, const std::string& value) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    HMAC(EVP_sha256(), key.data(), int(key.size()), reinterpret_cast<const unsigned char*>(value.data()),
         value.size(), digest, &size);
    static constexpr char HEX[] = "0123456789abcdef";
    std::string out;
    for (unsigned int i = 0; i < size; ++i) {
        out += HEX[digest[i] >> 4];
        out += HEX[digest[i] & 15];
    }
    return out;
}

Ingest::Ingest(Batcher* batcher, std::string idfaKey, bool keepIdfa)
    : batcher_(batcher), idfaKey_(std::move(idfaKey)), keepIdfa_(keepIdfa) {
    // The high half differs from process to process, so several servers writing to one store
    // never give two reports the same id; the low half counts.
    std::random_device random;
    idBase_ = (std::uint64_t(random()) & 0x7FFFFFFF) << 32;
}

std::string Ingest::protectIdfa(const std::string& idfa) const {
    return keepIdfa_ ? idfa : keyedHash(idfaKey_, idfa);
}

bool Ingest::accept(Report report, Batcher::Done done) {
    report.id = idBase_ | (next_++ & 0xFFFFFFFF);
    if (report.idfa) report.idfa = protectIdfa(*report.idfa);
    if (!batcher_) {
        done(true);
        return true;
    }
    return batcher_->submit(std::move(report), std::move(done));
}

namespace {
class Session;

// One network thread: its own event loop (no locks between threads on the way of a request), the
// connections it serves, and a sweep that closes those past their time.
struct Worker {
    asio::io_context io{1};
    asio::steady_timer sweep{io};
    std::vector<std::weak_ptr<Session>> sessions;
    // Answers from the flush threads (sent already, as far as the socket took them), handed over
    // in one go to read each connection's next request: one wake-up of this thread a batch.
    std::mutex answersMutex;
    struct Answer {
        std::shared_ptr<Session> session;
        bool stored;
        std::size_t sent; // bytes of it already on the socket
    };
    std::vector<Answer> answers;
    bool answering = false; // a hand-over is posted and has not run yet

    void answer(std::shared_ptr<Session> session, bool stored);
};
} // namespace

struct HttpServer::Impl : std::enable_shared_from_this<HttpServer::Impl> {
    Impl(int threads, HttpSettings s, Limits l, Ingest& i, Store* st, Counters& c)
        : settings(std::move(s)), limits(l), ingest(i), store(st), counters(c) {
        for (int t = 0; t < std::max(1, threads); ++t)
            workers.push_back(std::make_unique<Worker>());
        acceptor.emplace(workers[0]->io);
    }

    void accept();
    void sweep(Worker& worker);

    HttpSettings settings;
    Limits limits;
    Ingest& ingest;
    Store* store;
    Counters& counters;
    std::vector<std::unique_ptr<Worker>> workers;
    std::size_t nextWorker = 0;
    std::optional<tcp::acceptor> acceptor;
    asio::thread_pool queries{2}; // dashboard queries, off the network threads
    std::atomic<bool> stopped{false};
};

namespace {

using Clock = std::chrono::steady_clock;

// The answers to a report as bytes made once, the same as the general path would write them.
struct Canned {
    std::string ok, okClose, notStored, notStoredClose;
};
std::string render(http::status status, const char* body, bool keepAlive) {
    http::response<http::string_body> res{status, 11};
    res.set(http::field::server, "telemetry-server");
    res.set(http::field::content_type, "text/plain; charset=utf-8");
    res.set(http::field::cache_control, "no-store");
    res.keep_alive(keepAlive);
    res.body() = body;
    res.prepare_payload();
    std::ostringstream out;
    out << res;
    return out.str();
}
const Canned& canned() {
    static const Canned c{render(http::status::ok, "ok\n", true), render(http::status::ok, "ok\n", false),
                          render(http::status::service_unavailable, "not stored, try again\n", true),
                          render(http::status::service_unavailable, "not stored, try again\n", false)};
    return c;
}

class Session : public std::enable_shared_from_this<Session> {
public:
    Session(tcp::socket&& socket, std::shared_ptr<HttpServer::Impl> server)
        : socket_(std::move(socket)), server_(std::move(server)),
          buffer_(server_->settings.maxUrlBytes + server_->settings.maxHeaderBytes + 4096) {
        ++server_->counters.connections;
    }
    ~Session() { --server_->counters.connections; }

    void start(Worker& worker) {
        worker_ = &worker;
        worker.sessions.push_back(weak_from_this());
        beast::error_code ignored;
        socket_.non_blocking(true,
                             ignored); // reads and writes tried at once, waited for when they would block
        awaitRequest();
    }

    // From the sweep, on this connection's thread.
    void closeIfLate(Clock::time_point now) {
        if (now > deadline_) close();
    }

private:
    const HttpSettings& settings() const { return server_->settings; }
    void due(std::chrono::milliseconds after) { deadline_ = Clock::now() + after; }

    // A kept-alive connection may wait the idle time for its next request; once a request has
    // begun, all of it must come within the request time (a slow client is cut off).
    void awaitRequest() {
        parser_.emplace();
        begun_ = false;
        parser_->header_limit(std::uint32_t(settings().maxUrlBytes + settings().maxHeaderBytes + 64));
        parser_->body_limit(0);
        if (buffer_.size() > 0) return parse();
        due(settings().idleTimeout);
        awaitBytes();
    }

    // Reads what has come (tried at once, waited for when nothing has); the request is parsed
    // here as it comes, with no further hop through the loop once it is whole.
    void awaitBytes() {
        const std::size_t room = std::min<std::size_t>(4096, buffer_.max_size() - buffer_.size());
        if (room == 0) return onRead(http::error::buffer_overflow);
        socket_.async_read_some(
            buffer_.prepare(room),
            [self = shared_from_this()](beast::error_code ec, std::size_t n) { self->received(ec, n); });
    }

    void received(beast::error_code ec, std::size_t n) {
        if (ec == asio::error::eof) {
            // The client went away: mid-request that is a broken request, between requests a goodbye.
            return parser_->got_some() || buffer_.size() > 0 ? onRead(http::error::partial_message) : close();
        }
        if (ec) return close();
        buffer_.commit(n);
        parse();
    }

    void parse() {
        if (!begun_) {
            begun_ = true; // the request's whole time starts with its first bytes, not each read
            due(settings().requestTimeout);
        }
        beast::error_code ec;
        while (buffer_.size() > 0 && !parser_->is_done()) {
            const std::size_t used = parser_->put(buffer_.data(), ec);
            buffer_.consume(used);
            if (ec || used == 0) break;
        }
        if (ec == http::error::need_more || (!ec && !parser_->is_done())) return awaitBytes();
        onRead(ec);
    }

    // Whether the request line alone is past the URL cap (414) rather than the headers (431).
    bool requestLineTooLong() const {
        const auto data = buffer_.data();
        const std::string_view text(static_cast<const char*>(data.data()), data.size());
        const std::size_t end = text.find("\r\n");
        const std::size_t line = end == std::string_view::npos ? text.size() : end;
        return line > settings().maxUrlBytes + 16; // method, spaces and "HTTP/1.1" around the target
    }

    void onRead(beast::error_code ec) {
        if (ec == http::error::end_of_stream || ec == asio::error::eof ||
            ec == asio::error::operation_aborted || ec == asio::error::bad_descriptor ||
            ec == asio::error::connection_reset)
            return close();
        if (ec == http::error::header_limit || ec == http::error::buffer_overflow) {
            ++server_->counters.malformed;
            close_ = true;
            if (requestLineTooLong()) return reply(http::status::uri_too_long, "address too long\n");
            return reply(http::status::request_header_fields_too_large, "headers too large\n");
        }
        if (ec) {
            ++server_->counters.malformed;
            close_ = true;
            // A request with a body is refused before its header is handed over: answer by its method.
            const auto method = parser_->get().method();
            if (method != http::verb::unknown && method != http::verb::get && method != http::verb::head)
                return reply(http::status::method_not_allowed, "only GET and HEAD\n",
                             "text/plain; charset=utf-8", true);
            if (ec == http::error::body_limit || ec == http::error::unexpected_body)
                return reply(http::status::bad_request, "reports carry no body\n");
            return reply(http::status::bad_request, "malformed request\n");
        }
        handle(parser_->get());
    }

    void handle(const http::request<http::empty_body>& req) {
        close_ = !req.keep_alive();
        head_ = req.method() == http::verb::head;
        if (req.method() != http::verb::get && !head_) {
            ++server_->counters.malformed;
            return reply(http::status::method_not_allowed, "only GET and HEAD\n", "text/plain; charset=utf-8",
                         true);
        }
        const std::string_view target(req.target().data(), req.target().size());
        if (target.size() > settings().maxUrlBytes) {
            ++server_->counters.malformed;
            close_ = true;
            return reply(http::status::uri_too_long, "address too long\n");
        }
        std::size_t headerBytes = 0;
        for (const auto& field : req)
            headerBytes += field.name_string().size() + field.value().size() + 4; // ": " and CRLF
        if (headerBytes > settings().maxHeaderBytes) {
            ++server_->counters.malformed;
            close_ = true;
            return reply(http::status::request_header_fields_too_large, "headers too large\n");
        }
        const auto [path, query] = splitTarget(target);
        const std::string& base = settings().basePath;
        if (path.size() > base.size() && path.compare(0, base.size(), base) == 0) {
            if (const auto kind = kindOfPath(path.substr(base.size()))) return report(*kind, query);
        }
        if (path == "/dashboard" || path == "/dashboard/" || path.rfind("/api/", 0) == 0)
            return query_(std::string(path), std::string(query));
        if (path == "/") return reply(http::status::found, "see /dashboard\n");
        ++server_->counters.notFound;
        reply(http::status::not_found, "no such report\n");
    }

    void report(Kind kind, std::string_view query) {
        Parsed parsed = parseReport(kind, query, server_->limits);
        if (!parsed.report) {
            ++server_->counters.rejected;
            return reply(http::status::bad_request, parsed.reason + "\n");
        }
        parsed.report->receivedMs = nowMs();
        deadline_ = Clock::time_point::max(); // waiting for the store is not the client's delay
        kind_ = kind;
        const bool queued = server_->ingest.accept(std::move(*parsed.report),
                                                   [self = shared_from_this()](bool stored) mutable {
                                                       Worker* worker = self->worker_;
                                                       worker->answer(std::move(self), stored);
                                                   });
        if (!queued) {
            ++server_->counters.unavailable;
            reply(http::status::service_unavailable, "busy, try again\n");
        }
    }

public:
    // Where the outcome is learnt (a flush thread, for a batch of answers at once): the answer
    // straight onto the socket, which nothing else touches while its report waits, so it need
    // not wait for the connection's thread to come round. The bytes sent; the rest is left to
    // that thread (and with it any error).
    std::size_t send(bool stored) {
        if (head_) return 0;
        const std::string& bytes = answer(stored);
        const ssize_t n =
            ::send(socket_.native_handle(), bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        return n > 0 ? std::size_t(n) : 0;
    }

    // Then on the connection's thread.
    void stored(bool stored, std::size_t sent) {
        if (stored)
            ++server_->counters.stored[int(kind_)];
        else
            ++server_->counters.unavailable;
        if (head_) {
            if (stored) return reply(http::status::ok, "ok\n");
            return reply(http::status::service_unavailable, "not stored, try again\n");
        }
        const std::string& bytes = answer(stored);
        if (sent == bytes.size()) return written({});
        // What could not be sent at once (a full socket buffer, or an error to be found again).
        const asio::const_buffer rest(bytes.data() + sent, bytes.size() - sent);
        beast::error_code ec;
        const std::size_t n = socket_.write_some(rest, ec);
        if (!ec && n == rest.size()) return written({});
        if (ec && ec != asio::error::would_block && ec != asio::error::try_again) return written(ec);
        due(settings().requestTimeout);
        asio::async_write(
            socket_, rest + (ec ? 0 : n),
            [self = shared_from_this()](beast::error_code e, std::size_t) { self->written(e); });
    }

private:
    const std::string& answer(bool stored) const {
        const Canned& c = canned();
        return stored ? (close_ ? c.okClose : c.ok) : (close_ ? c.notStoredClose : c.notStored);
    }

    void written(beast::error_code ec) {
        if (ec || close_) return close();
        awaitRequest();
    }

    void query_(std::string path, std::string query) {
        deadline_ = Clock::time_point::max();
        auto self = shared_from_this();
        asio::post(server_->queries, [self, path = std::move(path), query = std::move(query)] {
            const Page page = renderPage(path, query, self->server_->store, self->server_->counters);
            asio::post(self->socket_.get_executor(),
                       [self, page] { self->reply(http::status(page.status), page.body, page.contentType); });
        });
    }

    void reply(http::status status, std::string body, const char* type = "text/plain; charset=utf-8",
               bool allowHeader = false) {
        http::response<http::string_body> res{status, 11};
        if (status == http::status::found) res.set(http::field::location, "/dashboard");
        res.set(http::field::server, "telemetry-server");
        res.set(http::field::content_type, type);
        res.set(http::field::cache_control, "no-store");
        if (std::string_view(type).rfind("text/html", 0) == 0)
            res.set("Content-Security-Policy",
                    "default-src 'none'; style-src 'unsafe-inline'; img-src data:; form-action 'self'");
        if (allowHeader) res.set(http::field::allow, "GET, HEAD");
        res.keep_alive(!close_);
        res.body() = std::move(body);
        res.prepare_payload();
        if (head_) res.body().clear();
        res_ = std::move(res);
        due(settings().requestTimeout);
        http::async_write(socket_, res_, [self = shared_from_this()](beast::error_code ec, std::size_t) {
            self->written(ec);
        });
    }

    void close() {
        beast::error_code ignored;
        socket_.shutdown(tcp::socket::shutdown_send, ignored);
        socket_.close(ignored);
    }

    tcp::socket socket_;
    std::shared_ptr<HttpServer::Impl> server_;
    beast::flat_buffer buffer_;
    std::optional<http::request_parser<http::empty_body>> parser_;
    http::response<http::string_body> res_;
    bool close_ = false, head_ = false;
    bool begun_ = false; // the current request's first bytes have come
    Clock::time_point deadline_ = Clock::time_point::max();
    Worker* worker_ = nullptr;
    Kind kind_ = Kind::Device; // of the report waiting for the store
};

void Worker::answer(std::shared_ptr<Session> session, bool stored) {
    const std::size_t sent = session->send(stored);
    bool post;
    {
        std::lock_guard lock(answersMutex);
        answers.push_back({std::move(session), stored, sent});
        post = !answering;
        answering = true;
    }
    if (!post) return;
    asio::post(io, [this] {
        std::vector<Answer> now;
        {
            std::lock_guard lock(answersMutex);
            now.swap(answers);
            answering = false;
        }
        for (Answer& a : now)
            a.session->stored(a.stored, a.sent);
    });
}

} // namespace

void HttpServer::Impl::accept() {
    // Each connection to the next thread in turn, for its whole life.
    Worker& worker = *workers[nextWorker++ % workers.size()];
    acceptor->async_accept(
        worker.io, [self = shared_from_this(), &worker](beast::error_code ec, tcp::socket socket) {
            if (self->stopped) return;
            if (!ec) {
                if (self->counters.connections >= self->settings.maxConnections) {
                    beast::error_code ignored;
                    socket.close(ignored); // past the cap: refused at once rather than starving the rest
                } else {
                    asio::post(worker.io, [self, &worker, socket = std::move(socket)]() mutable {
                        std::make_shared<Session>(std::move(socket), self)->start(worker);
                    });
                }
            } else if (ec == asio::error::no_descriptors) {
                std::fprintf(stderr, "telemetry-server: out of file descriptors; refusing connections\n");
            }
            self->accept();
        });
}

void HttpServer::Impl::sweep(Worker& worker) {
    const auto interval = std::clamp(std::min(settings.idleTimeout, settings.requestTimeout) / 10,
                                     std::chrono::milliseconds(10), std::chrono::milliseconds(1000));
    worker.sweep.expires_after(interval);
    worker.sweep.async_wait([self = shared_from_this(), &worker](beast::error_code ec) {
        if (ec) return;
        const auto now = Clock::now();
        auto& all = worker.sessions;
        for (std::size_t i = 0; i < all.size();) {
            if (auto session = all[i].lock()) {
                session->closeIfLate(now);
                ++i;
            } else {
                all[i] = std::move(all.back());
                all.pop_back();
            }
        }
        self->sweep(worker);
    });
}

HttpServer::HttpServer(int threads, HttpSettings settings, Limits limits, Ingest& ingest, Store* store)
    : impl_(std::make_shared<Impl>(threads, std::move(settings), limits, ingest, store, counters_)) {}

HttpServer::~HttpServer() {
    stop();
    impl_->queries.join();
    // The loops hold the connections and they the server: the loops go first, with what they hold.
    impl_->acceptor.reset();
    auto workers = std::move(impl_->workers);
    workers.clear();
}

bool HttpServer::listen(std::string& error) {
    beast::error_code ec;
    const auto address = asio::ip::make_address(impl_->settings.address, ec);
    if (ec) {
        error = "not an address: " + impl_->settings.address;
        return false;
    }
    const tcp::endpoint endpoint(address, impl_->settings.port);
    auto& a = *impl_->acceptor;
    if (a.open(endpoint.protocol(), ec) || a.set_option(asio::socket_base::reuse_address(true), ec) ||
        a.bind(endpoint, ec) || a.listen(asio::socket_base::max_listen_connections, ec)) {
        error = "cannot listen on " + impl_->settings.address + ":" + std::to_string(impl_->settings.port) +
                ": " + ec.message();
        return false;
    }
    impl_->accept();
    for (auto& worker : impl_->workers)
        impl_->sweep(*worker);
    return true;
}

unsigned short HttpServer::port() const {
    beast::error_code ec;
    return impl_->acceptor->local_endpoint(ec).port();
}

boost::asio::io_context& HttpServer::io() {
    return impl_->workers[0]->io;
}

void HttpServer::run() {
    std::vector<std::thread> threads;
    for (std::size_t i = 1; i < impl_->workers.size(); ++i)
        threads.emplace_back([this, i] {
            pthread_setname_np(pthread_self(), ("ts-net" + std::to_string(i)).c_str());
            impl_->workers[i]->io.run();
        });
    impl_->workers[0]->io.run();
    for (auto& t : threads)
        t.join();
}

void HttpServer::shutdown() {
    for (auto& worker : impl_->workers)
        worker->io.stop();
}

void HttpServer::stop() {
    impl_->stopped = true;
    asio::post(impl_->acceptor->get_executor(), [impl = impl_] {
        beast::error_code e;
        impl->acceptor->close(e);
    });
}

} // namespace ts
