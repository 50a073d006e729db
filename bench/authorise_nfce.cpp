// Medida da autorização de uma NFC-e de 10 itens: montar, assinar (com o
// QR-Code), validar e enviar à autorizadora, que aqui é um servidor HTTP em
// 127.0.0.1 respondendo na hora com a autorização. Imprime a mediana.
//
// Uso: bench_authorise_nfce [pasta dos schemas NF-e]
// O certificado de teste é feito na hora com o comando "openssl".
#include "fiscal/nfe/DoxNFe.h"
#include "fiscal/nfe/DoxNFeNotasFiscais.h"
#include "fiscal/nfe/DoxNFeWebServices.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

namespace {

bool Rodar(const QStringList& args)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("openssl"), args);
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        std::fprintf(stderr, "openssl falhou: %s\n%s\n", qPrintable(args.join(' ')), p.readAll().constData());
        return false;
    }
    return true;
}

Currency M(const char* t) { return *Currency::DeTexto(QString::fromLatin1(t)); }

// Autorizadora de mentira: lê a requisição HTTP inteira e devolve a
// resposta preparada (o protocolo da última chave e digest pedidos).
class Autorizadora {
public:
    bool Iniciar()
    {
        m_escuta = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::bind(m_escuta, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(m_escuta, 16) != 0) return false;
        socklen_t n = sizeof a;
        ::getsockname(m_escuta, reinterpret_cast<sockaddr*>(&a), &n);
        m_porta = ntohs(a.sin_port);
        m_thread = std::thread([this] { Atender(); });
        return true;
    }
    ~Autorizadora()
    {
        m_parar = true;
        ::shutdown(m_escuta, SHUT_RDWR);
        ::close(m_escuta);
        if (m_thread.joinable()) m_thread.join();
    }
    int Porta() const { return m_porta; }
    void Preparar(const QByteArray& corpo)
    {
        std::lock_guard<std::mutex> t(m_trava);
        m_corpo = corpo;
    }

private:
    void Atender()
    {
        while (!m_parar) {
            const int s = ::accept(m_escuta, nullptr, nullptr);
            if (s < 0) continue;
            for (;;) {  // conexão mantida viva entre as requisições
                QByteArray req;
                char bloco[16384];
                qsizetype fimCab = -1;
                qsizetype tamanho = 0;
                while (true) {
                    const ssize_t n = ::recv(s, bloco, sizeof bloco, 0);
                    if (n <= 0) break;
                    req.append(bloco, n);
                    if (fimCab < 0 && (fimCab = req.indexOf("\r\n\r\n")) >= 0) {
                        const qsizetype p = req.toLower().indexOf("content-length:");
                        tamanho = p >= 0 ? req.mid(p + 15, req.indexOf("\r\n", p) - p - 15).trimmed().toLongLong() : 0;
                    }
                    if (fimCab >= 0 && req.size() - fimCab - 4 >= tamanho) break;
                }
                if (fimCab < 0) break;
                QByteArray corpo;
                {
                    std::lock_guard<std::mutex> t(m_trava);
                    corpo = m_corpo;
                }
                const QByteArray resp = "HTTP/1.1 200 OK\r\nContent-Type: application/soap+xml; charset=utf-8\r\n"
                                        "Content-Length: "
                    + QByteArray::number(corpo.size()) + "\r\n\r\n" + corpo;
                if (::send(s, resp.constData(), size_t(resp.size()), MSG_NOSIGNAL) < 0) break;
            }
            ::close(s);
        }
    }

    int m_escuta = -1;
    int m_porta = 0;
    std::atomic<bool> m_parar{false};
    std::thread m_thread;
    std::mutex m_trava;
    QByteArray m_corpo;
};

void MontarNFCe(TNFe& nfe)
{
    nfe.infNFe.Versao = 4.00;
    TIde& ide = nfe.Ide;
    ide.cUF = 35;
    ide.cNF = 87654321;
    ide.natOp = QStringLiteral("VENDA AO CONSUMIDOR");
    ide.mod = 65;
    ide.serie = 2;
    ide.nNF = 77;
    ide.dEmi = QDateTime(QDate(2025, 7, 1), QTime(9, 30, 15));
    ide.tpNF = TTipoNFe::tnSaida;
    ide.idDest = TidDest::idDest1;
    ide.cMunFG = 3550308;
    ide.tpImp = TDoxTipoImpressao::tiNFCe;
    ide.tpEmis = TDoxTipoEmissao::teNormal;
    ide.tpAmb = TDoxTipoAmbiente::taHomologacao;
    ide.finNFe = TpcnFinalidadeNFe::fnNormal;
    ide.indFinal = TindFinal::indFinal1;
    ide.indPres = TindPres::indPres1;
    ide.procEmi = TDoxProcessoEmissao::peAplicativoContribuinte;
    ide.verProc = QStringLiteral("Balvex 1.0");
    TEmit& e = nfe.Emit;
    e.CNPJCPF = QStringLiteral("12345678000195");
    e.xNome = QStringLiteral("EMPRESA TESTE LTDA");
    e.EnderEmit.xLgr = QStringLiteral("RUA DAS ACACIAS");
    e.EnderEmit.nro = QStringLiteral("100");
    e.EnderEmit.xBairro = QStringLiteral("CENTRO");
    e.EnderEmit.cMun = 3550308;
    e.EnderEmit.xMun = QStringLiteral("SAO PAULO");
    e.EnderEmit.UF = QStringLiteral("SP");
    e.EnderEmit.CEP = 1001000;
    e.IE = QStringLiteral("111111111119");
    e.CRT = TCRT::crt1;
    nfe.Dest.CNPJCPF = QStringLiteral("52998224725");
    nfe.Dest.indIEDest = TindIEDest::inNaoContribuinte;
    for (int i = 1; i <= 10; ++i) {
        TDetCollectionItem& item = nfe.Det.New();
        TProd& p = item.Prod;
        p.nItem = i;
        p.cProd = QString::number(i);
        p.xProd = QStringLiteral("PRODUTO %1").arg(i);
        p.NCM = QStringLiteral("19059090");
        p.CFOP = QStringLiteral("5102");
        p.uCom = QStringLiteral("UN");
        p.qCom = M("1");
        p.vUnCom = 2.5;
        p.vProd = M("2.5");
        p.uTrib = QStringLiteral("UN");
        p.qTrib = M("1");
        p.vUnTrib = 2.5;
        item.Imposto.ICMS.orig = TOrigemMercadoria::oeNacional;
        item.Imposto.ICMS.CSOSN = TCSOSNIcms::csosn102;
        item.Imposto.PIS.CST = TCSTPis::pis99;
        item.Imposto.COFINS.CST = TCSTCofins::cof99;
    }
    nfe.Total.ICMSTot.vProd = M("25");
    nfe.Total.ICMSTot.vNF = M("25");
    nfe.Transp.modFrete = TpcnModalidadeFrete::mfSemFrete;
    TpagCollectionItem& pag = nfe.pag.New();
    pag.tPag = TtPag::tPag01;
    pag.vPag = M("25");
}

QByteArray Resposta(const QString& chave, const QString& digest)
{
    return (QStringLiteral("<soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body>"
                           "<nfeResultMsg><retEnviNFe versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\">"
                           "<tpAmb>2</tpAmb><verAplic>SP</verAplic><cStat>104</cStat><xMotivo>Lote processado</xMotivo>"
                           "<cUF>35</cUF><dhRecbto>2025-07-01T09:31:00-03:00</dhRecbto><protNFe versao=\"4.00\">"
                           "<infProt><tpAmb>2</tpAmb><verAplic>SP</verAplic><chNFe>")
        + chave
        + QStringLiteral("</chNFe><dhRecbto>2025-07-01T09:31:00-03:00</dhRecbto><nProt>135250000000001</nProt><digVal>")
        + digest
        + QStringLiteral("</digVal><cStat>100</cStat><xMotivo>Autorizado o uso da NF-e</xMotivo></infProt></protNFe>"
                         "</retEnviNFe></nfeResultMsg></soap:Body></soap:Envelope>"))
        .toUtf8();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QString pastaSchemas = argc > 1 ? QString::fromLocal8Bit(argv[1])
                                    : QCoreApplication::applicationDirPath() + QStringLiteral("/Schemas/NFe/PL_010b_V1.30");
    if (!QFileInfo::exists(pastaSchemas + QStringLiteral("/nfe_v4.00.xsd"))) {
        std::fprintf(stderr, "schemas não encontrados em %s\n", qPrintable(pastaSchemas));
        return 1;
    }

    QTemporaryDir dir;
    const QString d = dir.path();
    if (!Rodar({"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", d + "/k.pem", "-out", d + "/c.pem", "-days",
            "365", "-subj", "/C=BR/O=ICP-Brasil/CN=EMPRESA TESTE:12345678000195"})
        || !Rodar({"pkcs12", "-export", "-inkey", d + "/k.pem", "-in", d + "/c.pem", "-out", d + "/c.pfx", "-passout",
            "pass:1234"}))
        return 1;

    Autorizadora sefaz;
    if (!sefaz.Iniciar()) {
        std::fprintf(stderr, "servidor local não abriu\n");
        return 1;
    }
    const QString ws = QStringLiteral("http://127.0.0.1:%1/ws/NFeAutorizacao4.asmx").arg(sefaz.Porta());

    TDoxNFe nfe;
    TConfiguracoesNFe& c = nfe.Configuracoes();
    c.Geral().SetModeloDF(TpcnModeloDF::moNFCe);
    c.Geral().SetVersaoDF(TpcnVersaoDF::ve400);
    c.Geral().SetCSC(QStringLiteral("0123456789ABCDEF0123456789ABCDEF"));
    c.Geral().SetIdCSC(QStringLiteral("1"));
    c.Geral().SetSSLCryptLib(TSSLCryptLib::cryOpenSSL);
    c.Geral().SetSSLXmlSignLib(TSSLXmlSignLib::xsLibXml2);
    c.Geral().SetSSLHttpLib(TSSLHttpLib::httpOpenSSL);
    c.Arquivos().SetPathSchemas(pastaSchemas + QLatin1Char('/'));
    c.Arquivos().SetPathSalvar(d + QStringLiteral("/docs/"));
    c.Arquivos().SetPathNFe(d + QStringLiteral("/nfe/"));
    c.Arquivos().SetSalvar(false);
    c.Geral().SetSalvar(false);
    c.WebServices().SetUF(QStringLiteral("SP"));
    c.WebServices().SetAmbiente(TDoxTipoAmbiente::taHomologacao);
    c.WebServices().SetTimeOut(5000);
    c.WebServices().SetParams({QStringLiteral("[NFCe_SP_H]"), QStringLiteral("NfeAutorizacao_4.00=") + ws,
        QStringLiteral("URL-QRCode_2.00=https://www.homologacao.nfce.fazenda.sp.gov.br/qrcode"),
        QStringLiteral("URL-ConsultaNFCe_2.00=https://www.homologacao.nfce.fazenda.sp.gov.br/consulta")});
    c.Certificados().SetArquivoPFX(d + "/c.pfx");
    c.Certificados().SetSenha(QStringLiteral("1234"));

    std::vector<double> tempos;
    for (int i = 0; i < 31; ++i) {
        nfe.NotasFiscais().Clear();
        // O digest não muda entre as rodadas (documento igual): a resposta é
        // preparada na primeira, fora da medida.
        if (i == 0) {
            NotaFiscal& n = nfe.NotasFiscais().Add();
            MontarNFCe(n.NFe());
            n.Assinar();
            sefaz.Preparar(Resposta(n.NumID(), n.NFe().signature.DigestValue));
            nfe.NotasFiscais().Clear();
        }
        const auto t0 = std::chrono::steady_clock::now();
        NotaFiscal& n = nfe.NotasFiscais().Add();
        MontarNFCe(n.NFe());
        const bool ok = nfe.Enviar(QStringLiteral("1"), false, true);
        const auto t1 = std::chrono::steady_clock::now();
        if (!ok || !n.Confirmada()) {
            std::fprintf(stderr, "envio falhou: %s\n", qPrintable(nfe.WebServices().NFeRecepcao().Mensagem));
            return 1;
        }
        if (i > 0) tempos.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    }
    std::sort(tempos.begin(), tempos.end());
    std::printf("authorise_nfce_loopback_median %.3f ms\n", tempos[tempos.size() / 2]);
    return 0;
}
