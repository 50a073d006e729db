/*
 * Builds sample manifests for the MDF-e tests and turns the generated XML into text that can be
 * compared or validated. A test fills a TMDFe with one of the two filling functions, the complete
 * one starting from the minimal one, and TEscritor then yields the XML with its declaration
 * removed. That text can be compared with a stored file, checked against a schema, or cut down to
 * its modal group, which is checked as a document of its own. The schema check expects signature
 * values, so they are put in the manifest before the XML is generated.
 */
#pragma once
// Apoio dos testes do MDF-e: manifestos de exemplo, o texto gerado sem
// declaração XML e a validação pelos schemas oficiais.
#include "fiscal/engine/DoxDFeSSL.h"
#include "fiscal/engine/DoxDFeUtil.h"
#include "fiscal/mdfe/DoxMDFe.Classes.h"
#include "fiscal/mdfe/DoxMDFe.XmlWriter.h"
#include "tests/support/PastaTemporaria.h"

#include <QFile>
#include <QString>
#include <QTimeZone>
#include <gtest/gtest.h>

#include "tests/support/TextoNasFalhas.h"

namespace mdfe_teste {

using namespace mdfe;

// Dereferences the conversion result directly, so the literal must be a number that DeTexto
// accepts, written with a decimal point as in "1500.00".
inline Currency M(const char* texto)
{
    return *Currency::DeTexto(QString::fromLatin1(texto));
}

inline QString PastaSchemasMDFe()
{
    // The trailing slash matters: ErroSchema appends the schema file name directly to this path.
    return PastaDados() + QStringLiteral("/schemas/MDFe/PL_MDFe_300/");
}

inline QString LerDados(const QString& nome)
{
    QFile f(PastaFontes() + QStringLiteral("/tests/fiscal_mdfe/dados/") + nome);
    // A missing file comes back as a text carrying its name instead of stopping the test, so a
    // comparison with the expected XML fails and shows which file was absent.
    if (!f.open(QIODevice::ReadOnly)) return QStringLiteral("<arquivo %1 não encontrado>").arg(nome);
    // Line breaks are removed only at the end, so a final newline left by an editor does not break
    // an exact comparison. Breaks inside the text still count.
    QString texto = QString::fromUtf8(f.readAll());
    while (texto.endsWith(QLatin1Char('\n')) || texto.endsWith(QLatin1Char('\r'))) texto.chop(1);
    return texto;
}

// Texto sem a declaração XML.
inline QString SemDeclaracao(QString xml)
{
    // Skips past the "?>" that closes the declaration and then drops leading line feeds: a
    // declaration, a line feed and <MDFe> become just <MDFe>. Text without a declaration keeps its
    // content.
    if (xml.startsWith(QStringLiteral("<?xml"))) xml = xml.mid(xml.indexOf(QStringLiteral("?>")) + 2);
    while (xml.startsWith(QLatin1Char('\n'))) xml.remove(0, 1);
    return xml;
}

// Valida o texto com o schema da pasta oficial; "" quando válido.
inline QString ErroSchema(const QString& xml, const QString& arquivoSchema)
{
    TDFeSSL ssl;
    ssl.SetSSLXmlSignLib(TSSLXmlSignLib::xsLibXml2);
    QString msg;
    if (ssl.Validar(xml, PastaSchemasMDFe() + arquivoSchema, msg)) return QString();
    // An empty return means valid, so a failure that brings no message needs a text of its own;
    // otherwise it would pass for success.
    return msg.isEmpty() ? QStringLiteral("inválido") : msg;
}

// O conteúdo do grupo do modal como documento próprio no namespace do MDF-e.
inline QString DocumentoDoModal(const QString& xml, const QString& modal)
{
    // The opening tag is searched without attributes, so the group must appear as plain <rodo>. A
    // self-closing or absent group gives an empty string.
    const QString abre = QLatin1Char('<') + modal + QLatin1Char('>');
    const QString fecha = QStringLiteral("</") + modal + QLatin1Char('>');
    const qsizetype i = xml.indexOf(abre);
    const qsizetype f = xml.indexOf(fecha);
    if (i < 0 || f < 0) return QString();
    // Inside the manifest the group inherits its namespace from an ancestor. Cut out, it would
    // lose it, so the root is rebuilt with xmlns. With modal "rodo" the opening tag has 6
    // characters: if it starts at 100 and the closing tag at 150, the content is the 44 characters
    // from 106.
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><") + modal + QStringLiteral(" xmlns=\"")
        + NAME_SPACE_MDFE + QStringLiteral("\">") + xml.mid(i + abre.size(), f - i - abre.size()) + fecha;
}

// Chave válida de um CT-e do mesmo emitente.
inline QString ChaveCTe(int numero = 1)
{
    // Everything but the number is fixed, so the same number gives the same key on each run, and
    // different numbers give distinct documents. The CNPJ is the one PreencherMinimoRodo gives the
    // issuer, and 57 is the CT-e model.
    return MontarChaveAcesso(35, QDateTime(QDate(2026, 1, 10), QTime(9, 0), QTimeZone("America/Sao_Paulo")), QStringLiteral("12345678000195"), 1,
        numero, 1, 10000001, 57);
}

// Manifesto rodoviário mínimo (transportadora, um CT-e, sem seguro).
inline void PreencherMinimoRodo(TMDFe& m)
{
    // Expects a newly created manifest: the New() calls below add items to lists, so filling the
    // same object twice would repeat the municipalities, the driver and the CT-e.
    m.infMDFe.versao = 3.0;
    TIde& ide = m.ide;
    ide.cUF = 35;
    ide.tpAmb = TDoxTipoAmbiente::taHomologacao;
    ide.tpEmit = TTpEmitenteMDFe::teTransportadora;
    ide.tpTransp = TTransportadorMDFe::ttNenhum;
    ide.mod = QStringLiteral("58");
    ide.serie = 1;
    ide.nMDF = 123;
    ide.cMDF = 12345670;
    ide.modal = TModalMDFe::moRodoviario;
    // The explicit time zone keeps the generated offset independent of the machine that runs the
    // tests.
    ide.dhEmi = QDateTime(QDate(2026, 1, 15), QTime(10, 30, 0), QTimeZone("America/Sao_Paulo"));
    ide.tpEmis = TDoxTipoEmissao::teNormal;
    ide.procEmi = TDoxProcessoEmissao::peAplicativoContribuinte;
    ide.verProc = QStringLiteral("Velmarde 1.0");
    ide.UFIni = QStringLiteral("SP");
    ide.UFFim = QStringLiteral("RJ");
    auto& carrega = ide.infMunCarrega.New();
    carrega.cMunCarrega = 3550308;
    carrega.xMunCarrega = QStringLiteral("SAO PAULO");

    Temit& e = m.Emit;
    e.CNPJCPF = QStringLiteral("12345678000195");
    e.IE = QStringLiteral("110.042.490.114");
    e.xNome = QStringLiteral("TRANSPORTES TESTE LTDA");
    e.enderEmit.xLgr = QStringLiteral("RUA DAS FLORES");
    e.enderEmit.nro = QStringLiteral("100");
    e.enderEmit.xBairro = QStringLiteral("CENTRO");
    e.enderEmit.cMun = 3550308;
    e.enderEmit.xMun = QStringLiteral("SAO PAULO");
    // CEP is numeric, so 01001-000 is written without its leading zero; in C++ a literal starting
    // with 0 would be read as octal.
    e.enderEmit.CEP = 1001000;
    e.enderEmit.UF = QStringLiteral("SP");

    TveicTracao& v = m.rodo.veicTracao;
    v.placa = QStringLiteral("ABC1D23");
    v.tara = 8000;
    auto& cond = v.condutor.New();
    cond.xNome = QStringLiteral("JOSE DA SILVA");
    cond.CPF = QStringLiteral("12345678909");
    v.tpRod = TTipoRodado::trTruck;
    v.tpCar = TTipoCarroceria::tcFechada;
    v.UF = QStringLiteral("SP");
    m.rodo.infANTT.RNTRC = QStringLiteral("12345678");

    auto& mun = m.infDoc.infMunDescarga.New();
    mun.cMunDescarga = 3304557;
    mun.xMunDescarga = QStringLiteral("RIO DE JANEIRO");
    mun.infCTe.New().chCTe = ChaveCTe();

    // Must match the documents listed above: one CT-e under one unloading municipality. A test
    // that adds another has to raise this total itself.
    m.tot.qCTe = 1;
    m.tot.vCarga = M("1500.00");
    m.tot.cUnid = TUnidMed::uKG;
    m.tot.qCarga = M("1200.5");
}

// Valores de assinatura só para o schema (que exige Signature).
inline void AssinaturaFalsa(TMDFe& m)
{
    // Fixed values not calculated from the manifest, so they give the schema its required elements
    // but cannot serve to test signature verification.
    m.signature.DigestValue = QStringLiteral("ZGlnZXN0ZGlnZXN0ZGlnZXN0ZGk=");
    m.signature.SignatureValue = QStringLiteral("YXNzaW5hdHVyYQ==");
    m.signature.X509Certificate = QStringLiteral("Y2VydGlmaWNhZG8=");
}

// Escritor com o texto gerado.
class TEscritor : public TMDFeXmlWriter {
public:
    using TMDFeXmlWriter::TMDFeXmlWriter;
    QString Xml()
    {
        // Generation has to come first, since XmlGerado returns the text that GerarXml leaves in
        // the writer.
        GerarXml();
        return SemDeclaracao(XmlGerado());
    }
};

} // namespace mdfe_teste

namespace mdfe_teste {

// Manifesto rodoviário completo: ANTT com CIOT, vale-pedágio, contratante e
// pagamento a prazo, reboque, seguro, produto predominante, lacres,
// autorizados, informações adicionais e responsável técnico.
inline void PreencherRodoCompleto(TMDFe& m)
{
    // The minimal manifest comes first because the lines below only add to it or override it, as
    // with tpTransp, and later reach its first municipality and CT-e by index.
    PreencherMinimoRodo(m);
    m.ide.tpTransp = TTransportadorMDFe::ttETC;
    m.ide.dhIniViagem = QDateTime(QDate(2026, 1, 15), QTime(12, 0, 0), QTimeZone("America/Sao_Paulo"));
    m.ide.infPercurso.New().UFPer = QStringLiteral("MG");
    m.Emit.xFant = QStringLiteral("TESTE TRANSPORTES");
    m.Emit.enderEmit.xCpl = QStringLiteral("SALA 2");
    m.Emit.enderEmit.fone = QStringLiteral("(11) 3333-4444");
    m.Emit.enderEmit.email = QStringLiteral("fiscal@teste.com.br");

    TinfANTT& antt = m.rodo.infANTT;
    auto& ciot = antt.infCIOT.New();
    ciot.CIOT = QStringLiteral("123456789012");
    ciot.CNPJCPF = QStringLiteral("12345678000195");
    auto& disp = antt.valePed.disp.New();
    disp.CNPJForn = QStringLiteral("11222333000181");
    disp.CNPJPg = QStringLiteral("12345678909");
    disp.nCompra = QStringLiteral("777");
    disp.vValePed = M("45.90");
    disp.tpValePed = TtpValePed::tvpTAG;
    antt.valePed.categCombVeic = TcategCombVeic::tcVeicCom3Eixos;
    auto& contratante = antt.infContratante.New();
    contratante.xNome = QStringLiteral("CLIENTE CONTRATANTE SA");
    contratante.CNPJCPF = QStringLiteral("11222333000181");
    contratante.infContrato.NroContrato = QStringLiteral("CT-2026-01");
    contratante.infContrato.vContratoGlobal = M("10000.00");
    auto& pag = antt.infPag.New();
    pag.xNome = QStringLiteral("CLIENTE CONTRATANTE SA");
    pag.CNPJCPF = QStringLiteral("11222333000181");
    auto& comp = pag.Comp.New();
    comp.tpComp = TComp::tcFrete;
    comp.vComp = M("1500.00");
    // The amounts agree with each other: the single 1500.00 component equals the contract, and the
    // 500.00 advance plus the 1000.00 instalment add up to it. Change them together.
    pag.vContrato = M("1500.00");
    pag.indPag = TIndPag::ipPrazo;
    pag.vAdiant = M("500.00");
    auto& prazo = pag.infPrazo.New();
    prazo.nParcela = 1;
    prazo.dVenc = QDate(2026, 2, 15);
    prazo.vParcela = M("1000.00");
    pag.tpAntecip = TtpAntecip::taPermiteAntecipar;
    pag.infBanc.codBanco = QStringLiteral("001");
    pag.infBanc.codAgencia = QStringLiteral("1234");

    TveicTracao& v = m.rodo.veicTracao;
    v.cInt = QStringLiteral("V01");
    v.RENAVAM = QStringLiteral("12345678901");
    v.capKG = 20000;
    v.capM3 = 80;
    v.prop.CNPJCPF = QStringLiteral("12345678909");
    v.prop.RNTRC = QStringLiteral("87654321");
    v.prop.xNome = QStringLiteral("PROPRIETARIO AUTONOMO");
    v.prop.IE = QStringLiteral("ISENTO");
    v.prop.UF = QStringLiteral("SP");
    v.prop.tpProp = TtpProp::tpTACIndependente;
    auto& reb = m.rodo.veicReboque.New();
    reb.placa = QStringLiteral("XYZ9K87");
    reb.tara = 5000;
    reb.capKG = 25000;
    reb.tpCar = TTipoCarroceria::tcAberta;
    reb.UF = QStringLiteral("SP");
    m.rodo.codAgPorto = QStringLiteral("AG123");
    m.rodo.lacRodo.New().nLacre = QStringLiteral("L-001");

    // Reuses the CT-e created by PreencherMinimoRodo instead of adding one, so qCTe stays at 1.
    // Without that earlier call index 0 would not exist.
    auto& cte = m.infDoc.infMunDescarga.Items(0).infCTe.Items(0);
    auto& unid = cte.infUnidTransp.New();
    unid.tpUnidTransp = TUnidTransp::utRodoReboque;
    // Repeats the plate of the trailer added above, so the transport unit refers to a vehicle in
    // this manifest.
    unid.idUnidTransp = QStringLiteral("XYZ9K87");
    unid.lacUnidTransp.New().nLacre = QStringLiteral("U-1");
    auto& carga = unid.infUnidCarga.New();
    carga.tpUnidCarga = TUnidCarga::ucPallet;
    carga.idUnidCarga = QStringLiteral("PAL01");
    carga.qtdRat = M("1.5");
    auto& peri = cte.peri.New();
    peri.nONU = QStringLiteral("1203");
    peri.xNomeAE = QStringLiteral("GASOLINA");
    peri.qTotProd = QStringLiteral("100 L");
    cte.indReentrega = QStringLiteral("1");

    auto& seg = m.seg.New();
    seg.respSeg = TRspSegMDFe::rsTomadorServico;
    seg.CNPJCPF = QStringLiteral("11222333000181");
    seg.xSeg = QStringLiteral("SEGURADORA BOA");
    seg.CNPJ = QStringLiteral("33000167000101");
    seg.nApol = QStringLiteral("AP-99");
    seg.aver.New().nAver = QStringLiteral("AV-1");
    // A second entry, so that the output shows a repeated element and its order.
    seg.aver.New().nAver = QStringLiteral("AV-2");

    m.prodPred.tpCarga = TCarga::tcCargaGeral;
    m.prodPred.xProd = QStringLiteral("PECAS AUTOMOTIVAS");
    m.prodPred.NCM = QStringLiteral("87089990");
    // The loading place is given by CEP and the unloading place by coordinates, so one manifest
    // covers both ways of locating a place. The negative values are south latitude and west
    // longitude.
    m.prodPred.infLocalCarrega.CEP = 1001000;
    m.prodPred.infLocalDescarrega.latitude = -22.906847;
    m.prodPred.infLocalDescarrega.longitude = -43.172897;

    m.lacres.New().nLacre = QStringLiteral("LAC-1");
    m.autXML.New().CNPJCPF = QStringLiteral("11222333000181");
    m.infAdic.infCpl = QStringLiteral("CARGA FRAGIL");
    m.infRespTec.CNPJ = QStringLiteral("12345678000195");
    m.infRespTec.xContato = QStringLiteral("SUPORTE");
    m.infRespTec.email = QStringLiteral("suporte@teste.com.br");
    m.infRespTec.fone = QStringLiteral("1133334444");
}

} // namespace mdfe_teste
