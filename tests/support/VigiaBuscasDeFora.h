#pragma once
// Vigia do que um leitor de XML busca fora do documento: enquanto vive,
//  - troca o carregador de entidades externas da libxml2 (DTD, entidades,
//    XInclude, schemaLocation, imports de schema) por um que anota e recusa
//    tudo o que não for um arquivo dos schemas que o programa leva;
//  - escuta numa porta livre de 127.0.0.1, aceita e fecha na hora cada
//    conexão (quem buscasse por fora do carregador não fica esperando) e as
//    conta.
// As entradas de teste citam Url(): uma busca qualquer aparece em Buscas().
//
//   TVigiaBuscasDeFora vigia;
//   ... importações com TrechosDeFora(vigia) ...
//   EXPECT_EQ(vigia.Buscas(), 0) << vigia.Relato();
#include "fiscal/engine/DoxXmlDocument.h"
#include "platform/PastaPrograma.h"
#include "tests/support/PastaTemporaria.h"

#include <libxml/parser.h>
#include <libxml/parserInternals.h>

#include <QDir>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <thread>

class TVigiaBuscasDeFora {
public:
    enum class TModo { CarregadorEPorta, SoPorta };

    // SoPorta: o carregador do programa fica como está (para ver o que ele
    // mesmo deixa buscar na rede).
    explicit TVigiaBuscasDeFora(TModo modo = TModo::CarregadorEPorta)
        : m_comCarregador(modo == TModo::CarregadorEPorta)
    {
        // a partida da libxml2 do programa antes: a troca do carregador que ela
        // faz não desfaz a da vigia
        IniciarLibXml2();
        if (m_comCarregador) {
            Anterior() = xmlGetExternalEntityLoader();
            Atual() = this;
            xmlSetExternalEntityLoader(&TVigiaBuscasDeFora::Carrega);
        }
        AbrePorta();
    }

    ~TVigiaBuscasDeFora()
    {
        Encerra();
        if (m_comCarregador) {
            xmlSetExternalEntityLoader(Anterior());
            Atual() = nullptr;
        }
    }

    TVigiaBuscasDeFora(const TVigiaBuscasDeFora&) = delete;
    TVigiaBuscasDeFora& operator=(const TVigiaBuscasDeFora&) = delete;

    bool Ok() const { return m_porta > 0; }
    // "http://127.0.0.1:<porta>/<nome>"
    QString Url(const QString& nome) const
    {
        return QStringLiteral("http://127.0.0.1:%1/%2").arg(m_porta).arg(nome);
    }

    // Buscas recusadas pelo carregador mais conexões recebidas na porta.
    // Encerra a escuta (as conexões ainda na fila entram na conta).
    int Buscas()
    {
        Encerra();
        std::lock_guard<std::mutex> g(m_mutex);
        return int(m_pedidos.size()) + m_conexoes;
    }
    QString Relato()
    {
        Encerra();
        std::lock_guard<std::mutex> g(m_mutex);
        return QStringLiteral("conexões: %1; pedidos: %2").arg(m_conexoes).arg(m_pedidos.join(QStringLiteral(", ")));
    }

private:
    static TVigiaBuscasDeFora*& Atual()
    {
        static TVigiaBuscasDeFora* atual = nullptr;
        return atual;
    }
    static xmlExternalEntityLoader& Anterior()
    {
        static xmlExternalEntityLoader anterior = nullptr;
        return anterior;
    }

    // Só os schemas que o programa leva (arquivos locais da pasta de dados).
    static bool SchemaDoPrograma(const QString& endereco)
    {
        QString caminho = endereco;
        if (caminho.startsWith(QStringLiteral("file:"))) caminho = QUrl(caminho).toLocalFile();
        if (caminho.contains(QStringLiteral("://"))) return false;
        const QString arquivo = QFileInfo(caminho).canonicalFilePath();
        if (arquivo.isEmpty() || !arquivo.endsWith(QStringLiteral(".xsd"))) return false;
        for (const QString& pasta : {PastaDados() + QStringLiteral("/schemas"), PastaPrograma()}) {
            const QString p = QFileInfo(pasta).canonicalFilePath();
            if (!p.isEmpty() && arquivo.startsWith(p + QLatin1Char('/'))) return true;
        }
        return false;
    }

    static xmlParserInputPtr Carrega(const char* url, const char* id, xmlParserCtxtPtr ctxt)
    {
        const QString endereco = QString::fromUtf8(url ? url : (id ? id : ""));
        if (SchemaDoPrograma(endereco) && Anterior()) return Anterior()(url, id, ctxt);
        if (TVigiaBuscasDeFora* v = Atual()) {
            std::lock_guard<std::mutex> g(v->m_mutex);
            v->m_pedidos << endereco;
        }
        return nullptr;
    }

    void AbrePorta()
    {
        m_escuta = ::socket(AF_INET, SOCK_STREAM, 0);
        if (m_escuta < 0) return;
        sockaddr_in end{};
        end.sin_family = AF_INET;
        end.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        end.sin_port = 0;
        socklen_t tam = sizeof(end);
        if (::bind(m_escuta, reinterpret_cast<sockaddr*>(&end), sizeof(end)) != 0 || ::listen(m_escuta, 64) != 0 ||
            ::getsockname(m_escuta, reinterpret_cast<sockaddr*>(&end), &tam) != 0) {
            ::close(m_escuta);
            m_escuta = -1;
            return;
        }
        m_porta = ntohs(end.sin_port);
        m_thread = std::thread([this] {
            while (!m_parar) {
                pollfd p{m_escuta, POLLIN, 0};
                // a espera só devolve a vez para olhar o pedido de parar
                if (::poll(&p, 1, 100) > 0) AceitaUma();
            }
        });
    }

    bool AceitaUma()
    {
        const int c = ::accept4(m_escuta, nullptr, nullptr, SOCK_NONBLOCK);
        if (c < 0) return false;
        {
            std::lock_guard<std::mutex> g(m_mutex);
            ++m_conexoes;
        }
        ::close(c);
        return true;
    }

    void Encerra()
    {
        if (m_escuta < 0) return;
        m_parar = true;
        if (m_thread.joinable()) m_thread.join();
        // a fila que sobrou: conexões feitas e não aceitas ainda
        pollfd p{m_escuta, POLLIN, 0};
        while (::poll(&p, 1, 0) > 0 && AceitaUma()) {
        }
        ::close(m_escuta);
        m_escuta = -1;
    }

    const bool m_comCarregador;
    std::mutex m_mutex;
    QStringList m_pedidos;
    int m_conexoes = 0;
    int m_escuta = -1;
    int m_porta = 0;
    std::atomic<bool> m_parar{false};
    std::thread m_thread;
};

// Documentos feitos do documento bom que pedem algo de fora em cada forma que
// um leitor de XML atende: DTD externa, entidade externa (geral e de
// parâmetro), XInclude e schemaLocation, todos apontando para a vigia.
inline QStringList DocumentosQueBuscamFora(const QString& base, const TVigiaBuscasDeFora& vigia)
{
    // início e nome do elemento raiz (depois da declaração e de comentários)
    qsizetype inicio = 0;
    while ((inicio = base.indexOf(QLatin1Char('<'), inicio)) >= 0 && inicio + 1 < base.size() &&
           (base.at(inicio + 1) == QLatin1Char('?') || base.at(inicio + 1) == QLatin1Char('!')))
        ++inicio;
    if (inicio < 0) return {};
    qsizetype fimNome = inicio + 1;
    while (fimNome < base.size() && !base.at(fimNome).isSpace() && base.at(fimNome) != QLatin1Char('>') &&
           base.at(fimNome) != QLatin1Char('/'))
        ++fimNome;
    const QString raiz = base.mid(inicio + 1, fimNome - inicio - 1);
    const qsizetype fimAbertura = base.indexOf(QLatin1Char('>'), inicio);
    if (fimAbertura < 0) return {};

    auto comDoctype = [&](const QString& doctype, const QString& noConteudo = QString()) {
        QString x = base;
        x.insert(fimAbertura + 1, noConteudo);
        x.insert(inicio, doctype);
        return x;
    };
    auto naAbertura = [&](const QString& atributos) {
        QString x = base;
        x.insert(fimNome, atributos);
        return x;
    };
    auto noConteudo = [&](const QString& trecho) {
        QString x = base;
        x.insert(fimAbertura + 1, trecho);
        return x;
    };
    const QString dtd = vigia.Url(QStringLiteral("x.dtd"));
    return {
        comDoctype(QStringLiteral("<!DOCTYPE %1 SYSTEM \"%2\">").arg(raiz, dtd)),
        comDoctype(QStringLiteral("<!DOCTYPE %1 PUBLIC \"-//X//Y//PT\" \"%2\">").arg(raiz, dtd)),
        comDoctype(QStringLiteral("<!DOCTYPE %1 [<!ENTITY e SYSTEM \"%2\">]>")
                       .arg(raiz, vigia.Url(QStringLiteral("e.txt"))),
                   QStringLiteral("&e;")),
        comDoctype(QStringLiteral("<!DOCTYPE %1 [<!ENTITY % p SYSTEM \"%2\"> %p;]>")
                       .arg(raiz, vigia.Url(QStringLiteral("p.ent")))),
        comDoctype(QStringLiteral("<!DOCTYPE %1 [<!ENTITY e SYSTEM \"file:///etc/hostname\">]>").arg(raiz),
                   QStringLiteral("&e;")),
        noConteudo(QStringLiteral("<xi:include xmlns:xi=\"http://www.w3.org/2001/XInclude\" href=\"%1\"/>")
                       .arg(vigia.Url(QStringLiteral("i.xml")))),
        noConteudo(QStringLiteral("<xi:include xmlns:xi=\"http://www.w3.org/2001/XInclude\" href=\"%1\" parse=\"text\"/>")
                       .arg(vigia.Url(QStringLiteral("t.txt")))),
        naAbertura(QStringLiteral(" xmlns:xsv=\"http://www.w3.org/2001/XMLSchema-instance\" "
                                  "xsv:schemaLocation=\"http://www.portalfiscal.inf.br/nfe %1\"")
                       .arg(vigia.Url(QStringLiteral("s.xsd")))),
        naAbertura(QStringLiteral(" xmlns:xsv=\"http://www.w3.org/2001/XMLSchema-instance\" "
                                  "xsv:noNamespaceSchemaLocation=\"%1\"")
                       .arg(vigia.Url(QStringLiteral("n.xsd")))),
    };
}
