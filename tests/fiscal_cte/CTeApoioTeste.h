/*
 * Fills CT-e models with fixed values and provides the steps around them: writing to one line of
 * text, signing, checking against a schema and comparing with a stored file. MontarCTeRodo and
 * MontarCTeOS both call Basico first and then add or override what is particular to their model.
 * Signing, validation and file reading report failure through the returned text instead of
 * throwing, so a caller has to look at the result. Dates carry an explicit time zone, which keeps
 * the samples independent of the machine's clock and zone.
 */
#pragma once
// Apoio dos testes do CT-e: documentos de exemplo montados no modelo, o
// escritor com o texto sem quebras, arquivos de referência (tests/fiscal_cte/dados),
// assinatura com o certificado de teste e validação pelos esquemas oficiais.
#include "fiscal/cte/pcteCTe.h"
#include "fiscal/cte/pcteCTeW.h"
#include "fiscal/engine/DoxDFeSSL.h"
#include "fiscal/engine/DoxDFeUtil.h"
#include "platform/Currency.h"
#include "tests/support/CertificadosTeste.h"
#include "tests/support/PastaTemporaria.h"

#include <QFile>
#include <QTimeZone>
#include <QString>
#include <ostream>
#include <string>

#include "tests/support/TextoNasFalhas.h"

namespace ApoioCTe {

using namespace cte;

inline Currency M(const char* texto)
{
    // The result is dereferenced without a check, so texto must be a number DeTexto accepts,
    // written like "1500.00".
    return *Currency::DeTexto(QString::fromLatin1(texto));
}

// Conteúdo do arquivo de referência, sem a quebra de linha final. Com
// BALVEX_GRAVAR_REFERENCIAS=1 o arquivo é (re)escrito com o texto dado.
inline QString Referencia(const QString& nome, const QString& atual = QString())
{
    QFile f(PastaFontes() + QStringLiteral("/tests/fiscal_cte/dados/") + nome);
    // Without atual nothing is written, even with the variable set, so a plain read cannot empty
    // the stored file.
    if (!atual.isEmpty() && qEnvironmentVariableIntValue("BALVEX_GRAVAR_REFERENCIAS") == 1) {
        if (f.open(QIODevice::WriteOnly)) f.write(atual.toUtf8() + '\n');
        // The file must be closed before it can be opened again for reading below.
        f.close();
    }
    // The message takes the place of the content, so the comparison in the caller fails and shows
    // which file is absent.
    if (!f.open(QIODevice::ReadOnly)) return QStringLiteral("<arquivo %1 não encontrado>").arg(nome);
    // Only line breaks at the end are cut, including the '\n' added when writing; those inside the
    // text stay.
    QString texto = QString::fromUtf8(f.readAll());
    while (texto.endsWith(QLatin1Char('\n')) || texto.endsWith(QLatin1Char('\r'))) texto.chop(1);
    return texto;
}

// Validação pelo validador do motor; "" quando válido.
inline std::string ErrosSchema(const QString& xml, const QString& esquema)
{
    TDFeSSL ssl;
    // The library is chosen before Validar is called, as it is before Assinar in AssinarEm.
    ssl.SetSSLXmlSignLib(TSSLXmlSignLib::xsLibXml2);
    QString erro;
    const QString caminho = PastaDados() + QStringLiteral("/schemas/CTe/PL_CTe_400/") + esquema;
    if (ssl.Validar(xml, caminho, erro)) return std::string();
    // A refusal without a message still returns text, because an empty result would read as valid.
    return erro.isEmpty() ? std::string("inválido") : erro.toStdString();
}

// Assina o documento no elemento dado com o certificado de teste.
inline QString AssinarEm(const QString& xml, const QString& raiz, const QString& info)
{
    const auto& c = TCertificadosTeste::Instancia();
    // Without a usable test certificate the result is empty, so callers should test for that
    // before using the XML.
    if (!c.Ok()) return QString();
    TDFeSSL ssl;
    ssl.SetSSLCryptLib(TSSLCryptLib::cryOpenSSL);
    ssl.SetSSLXmlSignLib(TSSLXmlSignLib::xsLibXml2);
    ssl.SetArquivoPFX(c.PFXEmpresa);
    ssl.SetSenha(c.Senha);
    return ssl.Assinar(xml, raiz, info);
}

// Assina o documento em infCte com o certificado de teste.
inline QString Assinar(const QString& xml, const QString& raiz)
{
    return AssinarEm(xml, raiz, QStringLiteral("infCte"));
}

// Escritor com o texto do documento sem quebras de linha.
class TEscritorTeste : public TCTeXmlWriter {
public:
    using TCTeXmlWriter::TCTeXmlWriter;
    // Call it once the writer has generated the document, since it saves whatever Document() holds
    // at that moment. SaveToXml ends with a line break, and any others are removed as well, so the
    // text fits on one line.
    QString Xml()
    {
        QString t = Document().SaveToXml();
        t.remove(QLatin1Char('\n'));
        t.remove(QLatin1Char('\r'));
        return t;
    }
};

// Every argument is constant, so each call gives the same key and the generated XML can be
// compared with a stored text.
inline QString ChaveNFe()
{
    return MontarChaveAcesso(35, QStringLiteral("11222333000181"), 1, QDateTime(QDate(2024, 3, 1), QTime(8, 0), QTimeZone("America/Sao_Paulo")), 4567, 1,
        87654321, 55);
}

// Street and city are read as UTF-8 and may have accents; the state is read as Latin-1. The postal
// code is an integer and loses its leading zero: 01310-100 is passed as 1310100, since a literal
// starting with 0 would be octal in C++.
inline void Endereco(TEndereco& e, const char* xLgr, int cMun, const char* xMun, const char* uf, int cep)
{
    e.xLgr = QString::fromUtf8(xLgr);
    e.nro = QStringLiteral("100");
    e.xBairro = QStringLiteral("CENTRO");
    e.cMun = cMun;
    e.xMun = QString::fromUtf8(xMun);
    e.UF = QString::fromLatin1(uf);
    e.CEP = cep;
    e.cPais = 1058;
    e.xPais = QStringLiteral("BRASIL");
}

// Identificação, emitente e tomador comuns aos exemplos.
inline void Basico(TCTe& cte, int modelo, double versao)
{
    cte.infCTe.versao = versao;
    TIde& ide = cte.ide;
    ide.cUF = 35;
    ide.cCT = 12345678;
    ide.CFOP = 5353;
    ide.natOp = QStringLiteral("PRESTACAO DE SERVICO DE TRANSPORTE");
    ide.mod = modelo;
    ide.serie = 1;
    ide.nCT = 123;
    ide.dhEmi = QDateTime(QDate(2024, 3, 10), QTime(14, 5, 0), QTimeZone("America/Sao_Paulo"));
    ide.tpImp = TDoxTipoImpressao::tiRetrato;
    ide.tpEmis = TDoxTipoEmissao::teNormal;
    ide.tpAmb = TDoxTipoAmbiente::taHomologacao;
    ide.tpCTe = TpcteTipoCTe::tcNormal;
    ide.procEmi = TDoxProcessoEmissao::peAplicativoContribuinte;
    ide.verProc = QStringLiteral("Balvex 1.0");
    ide.cMunEnv = 3550308;
    ide.xMunEnv = QStringLiteral("SAO PAULO");
    ide.UFEnv = QStringLiteral("SP");
    ide.modal = TModal::mdRodoviario;
    ide.tpServ = TpcteTipoServico::tsNormal;
    // The first two digits of a city code are its state: 35 goes with SP and 33 with RJ. Change
    // the code, name and state together.
    ide.cMunIni = 3550308;
    ide.xMunIni = QStringLiteral("SAO PAULO");
    ide.UFIni = QStringLiteral("SP");
    ide.cMunFim = 3304557;
    ide.xMunFim = QStringLiteral("RIO DE JANEIRO");
    ide.UFFim = QStringLiteral("RJ");
    ide.retira = TpcteRetira::rtNao;
    ide.indIEToma = TindIEDest::inContribuinte;
    // The sender pays for the transport here, so there is no separate payer to fill in;
    // MontarCTeOS fills cte.toma instead.
    ide.toma03.toma = TpcteTomador::tmRemetente;

    TEmit& e = cte.Emit;
    // Punctuated here, while the sender in MontarCTeRodo has bare digits, so the samples give the
    // writer both forms.
    e.CNPJCPF = QStringLiteral("12.345.678/0001-95");
    e.IE = QStringLiteral("123.456.789.012");
    e.xNome = QStringLiteral("TRANSPORTADORA TESTE LTDA");
    // The accent and the & exercise encoding and escaping: in the XML the & has to appear as
    // &amp;.
    e.xFant = QStringLiteral("TRANSPORTES JOÃO & FILHOS");
    e.CRT = TCRT::crtRegimeNormal;
    e.enderEmit.xLgr = QStringLiteral("RUA DAS ACÁCIAS");
    e.enderEmit.nro = QStringLiteral("200");
    e.enderEmit.xBairro = QStringLiteral("CENTRO");
    e.enderEmit.cMun = 3550308;
    e.enderEmit.xMun = QStringLiteral("SAO PAULO");
    e.enderEmit.UF = QStringLiteral("SP");
    e.enderEmit.CEP = 1001000;
    e.enderEmit.fone = QStringLiteral("(11) 3333-4444");
}

// CT-e rodoviário normal, SP -> RJ, ICMS 00 e IBS/CBS.
inline void MontarCTeRodo(TCTe& cte, double versao = 4.00)
{
    // Basico must run first because it sets shared fields that a sample may then change.
    Basico(cte, 57, versao);
    cte.Compl.xObs = QStringLiteral("Entrega em horário comercial");
    TRem& r = cte.rem;
    r.CNPJCPF = QStringLiteral("11222333000181");
    r.IE = QStringLiteral("ISENTO");
    r.xNome = QStringLiteral("REMETENTE TESTE SA");
    Endereco(r.enderReme, "AV PAULISTA", 3550308, "SAO PAULO", "SP", 1310100);
    TDest& d = cte.dest;
    // The same field holds either document: a CPF of 11 digits here, a CNPJ of 14 for the sender
    // above.
    d.CNPJCPF = QStringLiteral("529.982.247-25");
    d.xNome = QStringLiteral("DESTINATARIO PESSOA FISICA");
    Endereco(d.enderDest, "RUA DO OUVIDOR", 3304557, "RIO DE JANEIRO", "RJ", 20040030);

    // The total equals the sum of the components below, 1200.00 + 300.00; change them together.
    cte.vPrest.vTPrest = M("1500.00");
    cte.vPrest.vRec = M("1500.00");
    auto& c1 = cte.vPrest.Comp.New();
    c1.xNome = QStringLiteral("FRETE PESO");
    c1.vComp = M("1200.00");
    auto& c2 = cte.vPrest.Comp.New();
    c2.xNome = QStringLiteral("PEDAGIO");
    c2.vComp = M("300.00");

    TICMS& icms = cte.imp.ICMS;
    // The tax situation is set twice, as the selector and inside the ICMS00 group, and both must
    // agree.
    icms.SituTrib = TCSTIcms::cst00;
    icms.ICMS00.CST = TCSTIcms::cst00;
    icms.ICMS00.vBC = M("1500.00");
    icms.ICMS00.pICMS = M("12.00");
    // 12% of 1500.00 is 180.00.
    icms.ICMS00.vICMS = M("180.00");
    TIBSCBS& ib = cte.imp.IBSCBS;
    ib.CST = TCSTIBSCBS::cst000;
    ib.cClassTrib = QStringLiteral("000001");
    ib.gIBSCBS.vBC = 1500;
    ib.gIBSCBS.gIBSUF.pIBSUF = 0.1;
    // 0.1% of 1500 is 1.5. The IBS total repeats it because no other IBS share is filled in, and
    // CBS at 0.9% gives 13.5.
    ib.gIBSCBS.gIBSUF.vIBSUF = 1.5;
    ib.gIBSCBS.vIBS = 1.5;
    ib.gIBSCBS.gCBS.pCBS = 0.9;
    ib.gIBSCBS.gCBS.vCBS = 13.5;
    cte.imp.vTotDFe = 1500;

    TInfCTeNorm& n = cte.infCTeNorm;
    n.infCarga.vCarga = M("50000.00");
    n.infCarga.proPred = QStringLiteral("ELETRONICOS");
    auto& q = n.infCarga.infQ.New();
    q.cUnid = TUnidMed::uKG;
    q.tpMed = QStringLiteral("PESO BRUTO");
    // Four decimal places, where the money values in these samples use two.
    q.qCarga = M("1234.5678");
    // The key is stored with the "NFe" prefix in front of its digits.
    n.infDoc.infNFe.New().chave = QStringLiteral("NFe") + ChaveNFe();
    n.rodo.RNTRC = QStringLiteral("12.345.678");
}

// CT-e OS de transporte de pessoas, tomador com CNPJ.
inline void MontarCTeOS(TCTe& cte)
{
    Basico(cte, 67, 4.00);
    // Replaces the tsNormal set by Basico, so this line has to come after that call.
    cte.ide.tpServ = TpcteTipoServico::tsTranspPessoas;
    cte.ide.infPercurso.New().UFPer = QStringLiteral("MG");
    TToma& t = cte.toma;
    t.CNPJCPF = QStringLiteral("11222333000181");
    t.IE = QStringLiteral("ISENTO");
    t.xNome = QStringLiteral("EMPRESA CONTRATANTE SA");
    Endereco(t.enderToma, "AV PAULISTA", 3550308, "SAO PAULO", "SP", 1310100);
    cte.vPrest.vTPrest = M("800.00");
    cte.vPrest.vRec = M("800.00");
    // Selector and group agree on cst90, and 12% of 800.00 gives the 96.00 below.
    cte.imp.ICMS.SituTrib = TCSTIcms::cst90;
    cte.imp.ICMS.ICMS90.CST = TCSTIcms::cst90;
    cte.imp.ICMS.ICMS90.vBC = M("800.00");
    cte.imp.ICMS.ICMS90.pICMS = M("12.00");
    cte.imp.ICMS.ICMS90.vICMS = M("96.00");
    cte.imp.infTribFed.vPIS = M("5.20");
    cte.infCTeNorm.infServico.xDescServ = QStringLiteral("FRETAMENTO EVENTUAL");
    cte.infCTeNorm.infServico.qCarga = M("40");
    TRodoOS& r = cte.infCTeNorm.rodoOS;
    r.TAF = QStringLiteral("123456789012");
    r.veic.placa = QStringLiteral("ABC1D23");
    r.veic.UF = QStringLiteral("SP");
    r.infFretamento.tpFretamento = TtpFretamento::tfEventual;
    // The trip leaves on 12 March, two days after the issue date set in Basico; keep it later if
    // either date changes.
    r.infFretamento.dhViagem = QDateTime(QDate(2024, 3, 12), QTime(6, 30, 0), QTimeZone("America/Sao_Paulo"));
}

} // namespace ApoioCTe
