// Medida da autorização de uma NFC-e de 10 itens: montar, assinar (com o
// QR-Code), validar e enviar à autorizadora, que aqui é o servidor HTTPS
// falso dos testes em 127.0.0.1 (o transporte só aceita HTTPS), respondendo
// na hora com a autorização. Imprime a mediana.
//
// Uso: bench_authorise_nfce [pasta dos schemas NF-e]
// O certificado de teste vem do apoio dos testes (feito na hora com o
// comando "openssl").
#include "bench/MedidaMinima.h"
#include "fiscal/nfe/DoxNFe.h"
#include "fiscal/nfe/DoxNFeNotasFiscais.h"
#include "fiscal/nfe/DoxNFeWebServices.h"
#include "tests/support/CertificadosTeste.h"
#include "tests/support/ServidorHttpsFalso.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

// Takes the value out of what DeTexto returns without testing it, so it is meant only for literals
// known to parse, such as "2.5".
Currency M(const char* t) { return *Currency::DeTexto(QString::fromLatin1(t)); }

// Fills the note with fixed data only. The reply prepared in the first round carries one access
// key and one digest, and it serves all later rounds, so nothing here may depend on the clock, a
// counter or chance.
void MontarNFCe(TNFe& nfe)
{
    nfe.infNFe.Versao = 4.00;
    TIde& ide = nfe.Ide;
    ide.cUF = 35;
    // Number, series, date and this code all go into the access key, so changing any of them
    // between rounds would leave the prepared reply with the key of another note.
    ide.cNF = 87654321;
    ide.natOp = QStringLiteral("VENDA AO CONSUMIDOR");
    ide.mod = 65;
    ide.serie = 2;
    ide.nNF = 77;
    // A fixed instant rather than the current time, because the date is part of the signed content
    // and a new one would change the digest.
    ide.dEmi = QDateTime(QDate(2025, 7, 1), QTime(9, 30, 15));
    ide.tpNF = TTipoNFe::tnSaida;
    ide.idDest = TidDest::idDest1;
    ide.cMunFG = 3550308;
    ide.tpImp = TDoxTipoImpressao::tiNFCe;
    ide.tpEmis = TDoxTipoEmissao::teNormal;
    // Has to agree with three other places: the tpAmb 2 in Resposta, the environment given to
    // SetAmbiente and the section name [NFCe_SP_H] in SetParams.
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
    // Starts at 1 because the counter is also the item number; the products come out as "PRODUTO
    // 1" to "PRODUTO 10", with codes to match.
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
        // The unit price is a plain floating-point value while the line total is Currency; 1 x 2.5
        // gives the 2.5 of vProd, and 2.5 has an exact binary form.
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
    // Nothing is summed here: 10 items of 2.50 make 25, and the payment below repeats the same
    // amount. A change in the number of items or in the price must be carried to all three.
    nfe.Total.ICMSTot.vProd = M("25");
    nfe.Total.ICMSTot.vNF = M("25");
    nfe.Transp.modFrete = TpcnModalidadeFrete::mfSemFrete;
    TpagCollectionItem& pag = nfe.pag.New();
    pag.tPag = TtPag::tPag01;
    pag.vPag = M("25");
}

// Builds the reply with two status levels: 104 says the batch was processed, and 100 inside
// infProt says this note was authorised. The key and the digest are inserted without XML escaping,
// which works because one is digits and the other is Base64.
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

// Everything that can be prepared once (schemas, certificate, server, settings) is done before the
// loop, so the clock covers only the work on one note. A failed preparation or a failed send ends
// with code 1 and prints no median.
int main(int argc, char** argv)
{
    // Must exist before applicationDirPath is asked for, since the default schema folder is
    // derived from it.
    QCoreApplication app(argc, argv);
    QString pastaSchemas = argc > 1 ? QString::fromLocal8Bit(argv[1])
                                    : QCoreApplication::applicationDirPath() + QStringLiteral("/Schemas/NFe/PL_010b_V1.30");
    if (!QFileInfo::exists(pastaSchemas + QStringLiteral("/nfe_v4.00.xsd"))) {
        std::fprintf(stderr, "schemas não encontrados em %s\n", qPrintable(pastaSchemas));
        return 1;
    }

    const TCertificadosTeste& certs = TCertificadosTeste::Instancia();
    if (!certs.Ok()) {
        std::fprintf(stderr, "certificados de teste: %s\n", qPrintable(certs.Erro()));
        return 1;
    }
    // Declared before nfe, so it is destroyed after it and the folder is still there while the
    // component exists.
    QTemporaryDir dir;
    const QString d = dir.path();

    TServidorHttpsFalso::TOpcoes opcoes;
    opcoes.LimiteSegundos = 300;
    TServidorHttpsFalso sefaz(opcoes);
    if (!sefaz.Ok()) {
        std::fprintf(stderr, "servidor local não abriu: %s\n", qPrintable(sefaz.Erro()));
        return 1;
    }
    const QString ws = sefaz.Url(QStringLiteral("/ws/NFeAutorizacao4.asmx"));

    TDoxNFe nfe;
    TConfiguracoesNFe& c = nfe.Configuracoes();
    c.Geral().SetModeloDF(TpcnModeloDF::moNFCe);
    c.Geral().SetVersaoDF(TpcnVersaoDF::ve400);
    c.Geral().SetCSC(QStringLiteral("0123456789ABCDEF0123456789ABCDEF"));
    c.Geral().SetIdCSC(QStringLiteral("1"));
    c.Geral().SetSSLCryptLib(TSSLCryptLib::cryOpenSSL);
    c.Geral().SetSSLXmlSignLib(TSSLXmlSignLib::xsLibXml2);
    c.Geral().SetSSLHttpLib(TSSLHttpLib::httpOpenSSL);
    // The slash is added here because the folder comes without one, both in the default and in the
    // way the check above joins the file name.
    c.Arquivos().SetPathSchemas(pastaSchemas + QLatin1Char('/'));
    c.Arquivos().SetPathSalvar(d + QStringLiteral("/docs/"));
    c.Arquivos().SetPathNFe(d + QStringLiteral("/nfe/"));
    c.Arquivos().SetSalvar(false);
    c.Geral().SetSalvar(false);
    c.WebServices().SetUF(QStringLiteral("SP"));
    c.WebServices().SetAmbiente(TDoxTipoAmbiente::taHomologacao);
    c.WebServices().SetTimeOut(5000);
    // An ini-style section followed by its key=value lines. The authorisation entry leads to the
    // local server, so the note goes to 127.0.0.1.
    c.WebServices().SetParams({QStringLiteral("[NFCe_SP_H]"), QStringLiteral("NfeAutorizacao_4.00=") + ws,
        QStringLiteral("URL-QRCode_2.00=https://www.homologacao.nfce.fazenda.sp.gov.br/qrcode"),
        QStringLiteral("URL-ConsultaNFCe_2.00=https://www.homologacao.nfce.fazenda.sp.gov.br/consulta")});
    // The local server has its own test certificate, so the client needs this CA file to accept
    // the TLS connection.
    c.WebServices().SetArquivoCA(TServidorHttpsFalso::ArquivoCAServidor());
    c.Certificados().SetArquivoPFX(certs.PFXEmpresa);
    c.Certificados().SetSenha(certs.Senha);

    std::vector<double> tempos;
    // Round 0 is not recorded, so 31 rounds give 30 times and the minimum of 2 gives one. With a
    // single round the vector would be empty and there would be no median to read.
    const int medidas = bench::Tamanho(31, 2);
    for (int i = 0; i < medidas; ++i) {
        nfe.NotasFiscais().Clear();
        // O digest não muda entre as rodadas (documento igual): a resposta é
        // preparada na primeira, fora da medida.
        if (i == 0) {
            // A trial note is built and signed only to learn its key and digest. The reply is
            // registered once, and the list is emptied again so that the timed note is the only
            // one sent.
            NotaFiscal& n = nfe.NotasFiscais().Add();
            MontarNFCe(n.NFe());
            n.Assinar();
            TRespostaHttps r;
            r.Corpo = Resposta(n.NumID(), n.NFe().signature.DigestValue);
            sefaz.Responde(r);
            nfe.NotasFiscais().Clear();
        }
        // The clock starts after Clear and the preparation of the reply, but before Add, so
        // creating and filling the note are part of the time.
        const auto t0 = std::chrono::steady_clock::now();
        NotaFiscal& n = nfe.NotasFiscais().Add();
        MontarNFCe(n.NFe());
        // Unlike the trial note, this one gets no call to Assinar: signing and validation happen
        // within Enviar and are timed with the sending.
        const bool ok = nfe.Enviar(QStringLiteral("1"), false, true);
        const auto t1 = std::chrono::steady_clock::now();
        // Checked after the second clock reading, so it adds nothing to the time. Both the call
        // and the note itself must report success for the round to count.
        if (!ok || !n.Confirmada()) {
            std::fprintf(stderr, "envio falhou: %s\n", qPrintable(nfe.WebServices().NFeRecepcao().Mensagem));
            return 1;
        }
        // Leaves out the first round, which also pays for whatever is set up on first use.
        if (i > 0) tempos.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    }
    std::sort(tempos.begin(), tempos.end());
    // Takes one element without averaging: with 30 times it is index 15, the 16th smallest, and
    // with one time it is index 0.
    std::printf("authorise_nfce_loopback_median %.3f ms\n", tempos[tempos.size() / 2]);
    return 0;
}
