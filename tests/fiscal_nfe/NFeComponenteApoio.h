/*
 * Builds a fully configured component for each test and offers helpers to load a note, capture
 * failures, list saved files and verify signatures. SetUp creates the component, sets model,
 * versions, folders, service table and certificate, and finally connects the log. Derived fixtures
 * call it first and then replace what they need, usually the table, which Tabela rebuilds around a
 * server address. Log and TratarLog are shared between the test body and the log handler, so a
 * test can read what was logged and decide whether it counts as handled.
 */
#pragma once
// Apoio dos testes do componente da NF-e: um componente configurado para
// NFC-e de SP em homologação, com o certificado A1 de teste, os esquemas
// oficiais do programa, tabela de serviços com os endereços do QR-Code e da
// autorizadora (um servidor HTTPS falso em 127.0.0.1, quando dado) e pastas
// temporárias de gravação.
#include "fiscal/nfe/DoxNFe.h"
#include "fiscal/nfe/DoxNFeNotasFiscais.h"
#include "fiscal/nfe/DoxNFeWebServices.h"
#include "tests/fiscal_nfe/NFeXmlApoioTeste.h"
#include "tests/support/CertificadosTeste.h"
#include "tests/support/PastaTemporaria.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

namespace ApoioComponenteNFe {

inline const QString URLQRCodeSP = QStringLiteral("https://www.homologacao.nfce.fazenda.sp.gov.br/qrcode");
inline const QString URLConsultaSP = QStringLiteral("https://www.homologacao.nfce.fazenda.sp.gov.br/consulta");
// Used both by the component's configuration and by the test that administers the CSC, so the two
// agree.
inline const QString CSCTeste = QStringLiteral("0123456789ABCDEF0123456789ABCDEF");

// Tabela de serviços: QR-Code e consulta da NFC-e de SP e os serviços da
// autorizadora no endereço dado (NF-e e NFC-e).
inline QStringList Tabela(const QString& endereco = QStringLiteral("https://127.0.0.1:9"))
{
    // One list serves both SP sections below. Switching the model between NFC-e and NF-e therefore
    // changes the section looked up but not the address reached.
    QStringList servicos{
        QStringLiteral("NfeStatusServico_4.00=") + endereco + QStringLiteral("/ws/NFeStatusServico4.asmx"),
        QStringLiteral("NfeAutorizacao_4.00=") + endereco + QStringLiteral("/ws/NFeAutorizacao4.asmx"),
        QStringLiteral("NfeRetAutorizacao_4.00=") + endereco + QStringLiteral("/ws/NFeRetAutorizacao4.asmx"),
        QStringLiteral("NfeConsultaProtocolo_4.00=") + endereco + QStringLiteral("/ws/NFeConsultaProtocolo4.asmx"),
        QStringLiteral("NfeInutilizacao_4.00=") + endereco + QStringLiteral("/ws/NFeInutilizacao4.asmx"),
        QStringLiteral("NfeConsultaCadastro_4.00=") + endereco + QStringLiteral("/ws/CadConsultaCadastro4.asmx"),
        QStringLiteral("RecepcaoEvento_1.00=") + endereco + QStringLiteral("/ws/NFeRecepcaoEvento4.asmx"),
    };
    QStringList t;
    // A bracketed line opens a section and the keys after it belong to it until the next one.
    // Callers rely on [NFCe_SP_H] being at index 0 when they insert a key, and on being able to
    // append whole sections at the end.
    t << QStringLiteral("[NFCe_SP_H]") << servicos
      << QStringLiteral("URL-QRCode_1.00=") + URLQRCodeSP << QStringLiteral("URL-QRCode_2.00=") + URLQRCodeSP
      << QStringLiteral("URL-QRCode_3.00=") + URLQRCodeSP << QStringLiteral("URL-ConsultaNFCe=") + URLConsultaSP
      << QStringLiteral("URL-ConsultaNFCe_2.00=") + URLConsultaSP
      << QStringLiteral("URL-ConsultaNFCe_3.00=") + URLConsultaSP
      << QStringLiteral("EventoEPEC_1.00=https://sp.teste/epec");
    t << QStringLiteral("[NFe_SP_H]") << servicos
      << QStringLiteral("URL-QRCode_3.00=https://www.homologacao.nfe.fazenda.sp.gov.br/qrcode")
      << QStringLiteral("URL-ConsultaNFe_3.00=https://www.homologacao.nfe.fazenda.sp.gov.br/consulta");
    // Events in the AN sections use a path under /ws/AN, unlike the SP ones, so the path of a
    // request tells which section supplied its address.
    t << QStringLiteral("[NFCe_AN_H]")
      << QStringLiteral("RecepcaoEvento_1.00=") + endereco + QStringLiteral("/ws/AN/RecepcaoEvento4.asmx");
    t << QStringLiteral("[NFe_AN_H]")
      << QStringLiteral("RecepcaoEvento_1.00=") + endereco + QStringLiteral("/ws/AN/RecepcaoEvento4.asmx")
      << QStringLiteral("NFeDistribuicaoDFe_1.00=") + endereco + QStringLiteral("/ws/AN/NFeDistribuicaoDFe.asmx")
      << QStringLiteral("NFeDistribuicaoDFe_1.01=") + endereco + QStringLiteral("/ws/AN/NFeDistribuicaoDFe.asmx");
    return t;
}

// xmlsec1 --verify do texto; "" = conferiu; "pular" sem a ferramenta.
inline QString Xmlsec(TPastaTemporaria& pasta, const QString& xml, const QString& idAttr)
{
    // Returns a marker instead of failing, so machines without the tool can still run the tests.
    // Callers have to compare with it before expecting an empty result.
    if (QStandardPaths::findExecutable(QStringLiteral("xmlsec1")).isEmpty()) return QStringLiteral("pular");
    pasta.Grava(QStringLiteral("xmlsec.xml"), xml.toUtf8());
    // --insecure leaves out the verification of the certificate chain, since the test certificate
    // has no recognised issuer; the signature and digest are still checked. References are limited
    // to the document itself. --id-attr names the element whose Id attribute is an identifier:
    // with no DTD, xmlsec1 could not otherwise resolve a reference such as "#ID35...".
    const QStringList args{QStringLiteral("--verify"), QStringLiteral("--insecure"),
        QStringLiteral("--enabled-reference-uris"), QStringLiteral("same-doc,empty"), QStringLiteral("--id-attr:Id"),
        idAttr, pasta.Arquivo(QStringLiteral("xmlsec.xml"))};
    QByteArray saida;
    const int rc = TCertificadosTeste::Rodar(QStringLiteral("xmlsec1"), args, &saida);
    return rc == 0 ? QString() : QString::fromUtf8(saida);
}

// GoogleTest creates a new fixture object for each test, so configuration, log and notes do not
// carry over from one test to another.
class ComponenteNFeTeste : public TesteComPasta {
protected:
    void SetUp() override
    {
        const TCertificadosTeste& certs = TCertificadosTeste::Instancia();
        // A fatal assertion leaves SetUp at once, before nfe exists, so the lines below can count
        // on valid certificates.
        ASSERT_TRUE(certs.Ok()) << certs.Erro().toStdString();
        nfe = std::make_unique<TDoxNFe>();
        TConfiguracoesNFe& c = nfe->Configuracoes();
        c.Geral().SetModeloDF(TpcnModeloDF::moNFCe);
        c.Geral().SetVersaoDF(TpcnVersaoDF::ve400);
        c.Geral().SetVersaoQRCode(TpcnVersaoQrCode::veqr200);
        c.Geral().SetCSC(CSCTeste);
        c.Geral().SetIdCSC(QStringLiteral("000001"));
        c.Geral().SetSSLCryptLib(TSSLCryptLib::cryOpenSSL);
        c.Geral().SetSSLXmlSignLib(TSSLXmlSignLib::xsLibXml2);
        // The four output folders sit inside the test's temporary folder, and each path ends with
        // a slash. The schemas are read from the program's own data instead.
        c.Arquivos().SetPathSalvar(pasta.Arquivo(QStringLiteral("docs")) + QLatin1Char('/'));
        c.Arquivos().SetPathNFe(pasta.Arquivo(QStringLiteral("nfe")) + QLatin1Char('/'));
        c.Arquivos().SetPathEvento(pasta.Arquivo(QStringLiteral("evento")) + QLatin1Char('/'));
        c.Arquivos().SetPathInu(pasta.Arquivo(QStringLiteral("inu")) + QLatin1Char('/'));
        c.Arquivos().SetPathSchemas(PastaDados() + QStringLiteral("/schemas/NFe/PL_010b_V1.30/"));
        c.WebServices().SetParams(Tabela());
        c.WebServices().SetUF(QStringLiteral("SP"));
        c.WebServices().SetAmbiente(TDoxTipoAmbiente::taHomologacao);
        c.Certificados().SetArquivoPFX(certs.PFXEmpresa);
        c.Certificados().SetSenha(certs.Senha);
        // The flag is read on each call, not copied when the handler is installed, so a test may
        // change it between two operations. Lines are kept whether or not they are marked as
        // handled.
        nfe->OnGerarLog = [this](const QString& linha, bool& tratado) {
            Log << linha;
            tratado = TratarLog;
        };
    }

    // Uma NFC-e de venda de caixa carregada no componente.
    NotaFiscal& NotaNFCe()
    {
        // Returns the reference given by Add, so later changes made by a test reach the note held
        // by the component.
        NotaFiscal& n = nfe->NotasFiscais().Add();
        ApoioNFeXml::MontarNFCe(n.NFe());
        return n;
    }

    // Mensagem da exceção do motor levantada por f ("" sem exceção).
    template <typename F>
    static QString Falha(F&& f)
    {
        // Catches the engine's exception type alone; anything else goes through to GoogleTest and
        // fails the test.
        try {
            f();
        } catch (const EDoxException& e) {
            return e.Mensagem();
        }
        return QString();
    }

    // Gives bare file names from sub and all folders below it. They are sorted because the
    // iterator promises no order, which lets a test compare whole lists; the same name in two
    // folders appears twice.
    QStringList ArquivosEm(const QString& sub) const
    {
        QStringList r;
        QDirIterator it(pasta.Arquivo(sub), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) r << QFileInfo(it.next()).fileName();
        r.sort();
        return r;
    }

    std::unique_ptr<TDoxNFe> nfe;
    QStringList Log;
    // Starts as not handled, so a test that expects a logged error has to turn it on before the
    // call.
    bool TratarLog = false;
};

} // namespace ApoioComponenteNFe
