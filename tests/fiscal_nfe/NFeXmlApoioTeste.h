/*
 * Builds two fixed invoices in memory, one of model 55 and one of model 65, and lets tests turn a
 * document into one-line XML and compare it with text kept on disk. MontarNFe and MontarNFCe fill
 * a TNFe passed by reference; both take the issuer block from Emitente and add lines through Item,
 * which applies the tax codes of ImpostoSimples. They append to collections without clearing them,
 * so each call needs a fresh TNFe. Totals, instalments and payments are typed in rather than
 * summed, so changing an item means changing them too.
 */
#pragma once
// Apoio dos testes do escritor e do leitor do XML da NF-e: uma NF-e (55) e
// uma NFC-e (65) completas montadas no modelo (itens do Simples Nacional,
// CSOSN 102, com PIS e COFINS 99), o escritor de teste e a validação pelos
// esquemas oficiais.
#include "fiscal/engine/DoxDFeUtil.h"
#include "fiscal/nfe/pcnNFeR.h"
#include "fiscal/nfe/pcnNFeW.h"
#include "tests/fiscal_nfe/EventoApoioTeste.h"

#include <QFile>
#include <QString>
#include <QTimeZone>

namespace ApoioNFeXml {

inline QString PastaDados()
{
    // The trailing slash is needed because Referencia joins the file name straight onto this path.
    return PastaFontes() + QStringLiteral("/tests/fiscal_engine/dados/nfe_xml/");
}

// Conteúdo do arquivo de referência, sem a quebra de linha final. Com
// BALVEX_GRAVAR_REFERENCIAS=1 o arquivo é (re)escrito com o texto dado.
inline QString Referencia(const QString& nome, const QString& atual = QString())
{
    QFile f(PastaDados() + nome);
    // Rewriting needs both a non-empty text and the variable set to the integer 1; a value such as
    // "true" converts to 0 and leaves the file alone. In that mode the text just written is read
    // back below, so a comparison with it says nothing about the earlier reference.
    if (!atual.isEmpty() && qEnvironmentVariableIntValue("BALVEX_GRAVAR_REFERENCIAS") == 1) {
        if (f.open(QIODevice::WriteOnly)) f.write(atual.toUtf8() + '\n');
        // The same QFile is opened again for reading below, and that open would fail if the device
        // were still open for writing.
        f.close();
    }
    // A missing file gives a text with its name instead of an empty string, so the failed
    // comparison shows which reference was not found.
    if (!f.open(QIODevice::ReadOnly)) return QStringLiteral("<arquivo %1 não encontrado>").arg(nome);
    // Every trailing line feed and carriage return goes, so a file ending in CR LF compares equal
    // to one ending in LF. Breaks inside the text stay.
    QString texto = QString::fromUtf8(f.readAll());
    while (texto.endsWith(QLatin1Char('\n')) || texto.endsWith(QLatin1Char('\r'))) texto.chop(1);
    return texto;
}

// Escritor com o texto do documento sem quebras de linha.
class TEscritorTeste : public TNFeXmlWriter {
public:
    using TNFeXmlWriter::TNFeXmlWriter;

    // O texto do documento, sem quebras de linha.
    QString Xml()
    {
        // Works on a copy of the serialized text. Breaks are removed wherever they occur, so one
        // inside a field value disappears as well and cannot be checked through this method.
        QString t = Document().SaveToXml();
        t.remove(QLatin1Char('\n'));
        t.remove(QLatin1Char('\r'));
        return t;
    }
};

// O leitor como é (nome mantido para os testes).
using TLeitorTeste = TNFeXmlReader;

// Currency from a literal, with a dot as the decimal mark, as in "4.5". The result of DeTexto is
// dereferenced without a test, so the text must be one it accepts.
inline Currency M(const char* texto)
{
    return *Currency::DeTexto(QString::fromLatin1(texto));
}

// Sets only the origin and the three tax codes; bases, rates and amounts keep the defaults of the
// model.
inline void ImpostoSimples(TDetCollectionItem& item)
{
    item.Imposto.ICMS.orig = TOrigemMercadoria::oeNacional;
    item.Imposto.ICMS.CSOSN = TCSOSNIcms::csosn102;
    item.Imposto.PIS.CST = TCSTPis::pis99;
    item.Imposto.COFINS.CST = TCSTCofins::cof99;
}

// Issuer shared by both documents. The CNPJ, IE and phone carry punctuation, and the trade name
// has an ampersand and accented letters, so output made from it exercises digit cleaning and
// escaping.
inline void Emitente(TNFe& nfe)
{
    TEmit& e = nfe.Emit;
    e.CNPJCPF = QStringLiteral("12.345.678/0001-95");
    e.xNome = QStringLiteral("EMPRESA TESTE LTDA");
    e.xFant = QStringLiteral("LOJA DO JOÃO & FILHOS");
    e.EnderEmit.xLgr = QStringLiteral("RUA DAS ACÁCIAS");
    e.EnderEmit.nro = QStringLiteral("100");
    e.EnderEmit.xCpl = QStringLiteral("SALA 2");
    e.EnderEmit.xBairro = QStringLiteral("CENTRO");
    e.EnderEmit.cMun = 3550308;
    e.EnderEmit.xMun = QStringLiteral("SAO PAULO");
    e.EnderEmit.UF = QStringLiteral("SP");
    // The CEP is held as a number, which loses the leading zero: 1001000 stands for 01001000 and
    // needs padding to eight digits when written.
    e.EnderEmit.CEP = 1001000;
    e.EnderEmit.fone = QStringLiteral("(11) 3333-4444");
    e.IE = QStringLiteral("111.111.111.119");
    e.IM = QStringLiteral("12345");
    e.CNAE = QStringLiteral("4711302");
    e.CRT = TCRT::crt1;
}

// Appends a line to Det and returns a reference to it, so the caller can add the optional fields.
// The total is passed in and not calculated from quantity and unit price.
inline TDetCollectionItem& Item(TNFe& nfe, const char* codigo, const char* descricao, const char* ncm,
                                const char* qtde, double unitario, const char* total)
{
    TDetCollectionItem& item = nfe.Det.New();
    TProd& p = item.Prod;
    // Read after New, so the count already includes this item and numbering starts at 1.
    p.nItem = nfe.Det.Count();
    p.cProd = QString::fromLatin1(codigo);
    // Descriptions have accents and are decoded as UTF-8; Latin-1 would turn each accented letter
    // into two characters. The code and NCM are plain ASCII.
    p.xProd = QString::fromUtf8(descricao);
    p.NCM = QString::fromLatin1(ncm);
    p.CFOP = QStringLiteral("5.102");
    p.uCom = QStringLiteral("UN");
    p.qCom = M(qtde);
    p.vUnCom = unitario;
    p.vProd = M(total);
    p.uTrib = QStringLiteral("UN");
    p.qTrib = M(qtde);
    p.vUnTrib = unitario;
    ImpostoSimples(item);
    return item;
}

// NF-e de venda com três itens, destinatário, entrega, transporte com
// volumes, cobrança com duas parcelas e dois pagamentos com troco.
inline void MontarNFe(TNFe& nfe)
{
    nfe.infNFe.Versao = 4.00;
    TIde& ide = nfe.Ide;
    ide.cUF = 35;
    ide.cNF = 12345678;
    ide.natOp = QStringLiteral("VENDA DE MERCADORIA");
    ide.mod = 55;
    ide.serie = 1;
    ide.nNF = 1234;
    // The zone is given by name, so the offset comes from the date: -03:00 on this day.
    ide.dEmi = QDateTime(QDate(2025, 3, 10), QTime(14, 5, 0), QTimeZone("America/Sao_Paulo"));
    ide.dSaiEnt = QDateTime(QDate(2025, 3, 10), QTime(15, 0, 0), QTimeZone("America/Sao_Paulo"));
    ide.tpNF = TTipoNFe::tnSaida;
    ide.idDest = TidDest::idDest1;
    ide.cMunFG = 3550308;
    ide.tpImp = TDoxTipoImpressao::tiRetrato;
    ide.tpEmis = TDoxTipoEmissao::teNormal;
    ide.tpAmb = TDoxTipoAmbiente::taProducao;
    ide.finNFe = TpcnFinalidadeNFe::fnNormal;
    ide.indFinal = TindFinal::indFinal0;
    ide.indPres = TindPres::indPres1;
    ide.indIntermed = TindIntermed::iiOperacaoSemIntermediador;
    ide.procEmi = TDoxProcessoEmissao::peAplicativoContribuinte;
    ide.verProc = QStringLiteral("Balvex 1.0");
    // The referenced key carries the "NFe" prefix in front of its digits, the form used in the Id
    // attribute.
    ide.NFref.New().refNFe = QStringLiteral("NFe") + ApoioNFe::Chave(55);

    Emitente(nfe);

    TDest& d = nfe.Dest;
    d.CNPJCPF = QStringLiteral("11222333000181");
    // Angle brackets and an ampersand in the name make the text depend on XML escaping.
    d.xNome = QStringLiteral("CLIENTE <TESTE> & CIA");
    d.EnderDest.xLgr = QStringLiteral("AVENIDA BRASIL");
    d.EnderDest.nro = QStringLiteral("2000");
    d.EnderDest.xBairro = QStringLiteral("JARDIM");
    d.EnderDest.cMun = 3304557;
    d.EnderDest.xMun = QStringLiteral("RIO DE JANEIRO");
    d.EnderDest.UF = QStringLiteral("RJ");
    d.EnderDest.CEP = 20040002;
    d.EnderDest.fone = QStringLiteral("21 2222-3333");
    d.indIEDest = TindIEDest::inNaoContribuinte;
    d.email = QStringLiteral("compras@cliente.com.br");

    TEntrega& en = nfe.Entrega;
    // This field takes either document: here an 11-digit CPF, while the recipient above has a
    // 14-digit CNPJ.
    en.CNPJCPF = QStringLiteral("52998224725");
    en.xNome = QStringLiteral("FULANO DE TAL");
    en.xLgr = QStringLiteral("RUA DA ENTREGA");
    en.nro = QStringLiteral("7");
    en.xBairro = QStringLiteral("VILA NOVA");
    en.cMun = 3304557;
    en.xMun = QStringLiteral("RIO DE JANEIRO");
    en.UF = QStringLiteral("RJ");
    en.CEP = 20040010;

    nfe.autXML.New().CNPJCPF = QStringLiteral("99999999000191");

    Item(nfe, "001", "CAFÉ TORRADO 500G", "09012100", "2", 15.5, "31");
    TDetCollectionItem& i2 = Item(nfe, "002", "AÇÚCAR CRISTAL 1KG", "17019900", "1", 4.5, "4.5");
    i2.Prod.cEAN = QStringLiteral("7891000315507");
    i2.Prod.cEANTrib = QStringLiteral("7891000315507");
    i2.Prod.vDesc = M("0.5");
    // The unit price is a rounded one: 3 x 8.333333 is 24.999999, while the line total is given as
    // 25.
    TDetCollectionItem& i3 = Item(nfe, "003", "REFRIGERANTE 2L", "22021000", "3", 8.333333, "25");
    i3.Prod.CEST = QStringLiteral("03.007.00");
    i3.Prod.indEscala = TpcnIndEscala::ieRelevante;
    i3.Prod.NVE.New().NVE = QStringLiteral("AB1234");
    i3.Prod.xPed = QStringLiteral("PED-77");
    i3.Prod.nItemPed = QStringLiteral("3");
    i3.infAdProd = QStringLiteral("Garrafa retornável");

    // Must agree with the items: 31 + 4.5 + 25 = 60.5, less the 0.5 discount of the second item,
    // leaves 60.
    TICMSTot& t = nfe.Total.ICMSTot;
    t.vProd = M("60.5");
    t.vDesc = M("0.5");
    t.vNF = M("60");

    TTransp& tr = nfe.Transp;
    tr.modFrete = TpcnModalidadeFrete::mfContaEmitente;
    tr.Transporta.CNPJCPF = QStringLiteral("11222333000181");
    tr.Transporta.xNome = QStringLiteral("TRANSPORTES RAPIDOS LTDA");
    tr.Transporta.IE = QStringLiteral("ISENTO");
    tr.Transporta.xEnder = QStringLiteral("RODOVIA 1, KM 2");
    tr.Transporta.xMun = QStringLiteral("SAO PAULO");
    tr.Transporta.UF = QStringLiteral("SP");
    tr.veicTransp.placa = QStringLiteral("ABC1D23");
    tr.veicTransp.UF = QStringLiteral("SP");
    TVolCollectionItem& v1 = tr.Vol.New();
    v1.qVol = 2;
    v1.esp = QStringLiteral("CAIXA");
    v1.marca = QStringLiteral("BALVEX");
    v1.nVol = QStringLiteral("1-2");
    v1.pesoL = M("10.5");
    v1.pesoB = M("11.25");
    v1.Lacres.New().nLacre = QStringLiteral("L001");
    v1.Lacres.New().nLacre = QStringLiteral("L002");
    // The second volume has a quantity and nothing else, which covers a volume with its optional
    // fields empty.
    tr.Vol.New().qVol = 1;

    nfe.Cobr.Fat.nFat = QStringLiteral("1234");
    nfe.Cobr.Fat.vOrig = M("60.5");
    nfe.Cobr.Fat.vDesc = M("0.5");
    nfe.Cobr.Fat.vLiq = M("60");
    // The two instalments of 30 add up to the net 60 of the bill.
    TDupCollectionItem& d1 = nfe.Cobr.Dup.New();
    d1.nDup = QStringLiteral("001");
    d1.dVenc = QDate(2025, 4, 10);
    d1.vDup = M("30");
    TDupCollectionItem& d2 = nfe.Cobr.Dup.New();
    d2.nDup = QStringLiteral("002");
    d2.dVenc = QDate(2025, 5, 10);
    d2.vDup = M("30");

    TpagCollectionItem& p1 = nfe.pag.New();
    p1.indPag = TpcnIndicadorPagamento::ipVista;
    p1.tPag = TtPag::tPag01;
    p1.vPag = M("20");
    TpagCollectionItem& p2 = nfe.pag.New();
    p2.indPag = TpcnIndicadorPagamento::ipPrazo;
    p2.tPag = TtPag::tPag03;
    p2.vPag = M("50");
    p2.tpIntegra = TtpIntegra::tiPagNaoIntegrado;
    p2.CNPJ = QStringLiteral("11222333000181");
    p2.tBand = TtBand::tBand02;
    p2.cAut = QStringLiteral("AUT123");
    // Payments of 20 and 50 make 70; less the change of 10 they match the invoice total of 60.
    nfe.pag.vTroco = M("10");

    nfe.InfAdic.infCpl = QStringLiteral("Pedido 77; entrega agendada");
    TobsContCollectionItem& obs = nfe.InfAdic.obsCont.New();
    obs.xCampo = QStringLiteral("Vendedor");
    obs.xTexto = QStringLiteral("MARIA");
    nfe.compra.xPed = QStringLiteral("PED-77");

    nfe.infRespTec.CNPJ = QStringLiteral("11222333000181");
    nfe.infRespTec.xContato = QStringLiteral("SUPORTE BALVEX");
    nfe.infRespTec.email = QStringLiteral("suporte@balvex.com.br");
    nfe.infRespTec.fone = QStringLiteral("1133334444");
}

// NFC-e de uma venda de caixa em homologação: consumidor só com CPF, dois
// itens, dinheiro e PIX com troco, QR-Code.
inline void MontarNFCe(TNFe& nfe)
{
    nfe.infNFe.Versao = 4.00;
    TIde& ide = nfe.Ide;
    ide.cUF = 35;
    ide.cNF = 87654321;
    ide.natOp = QStringLiteral("VENDA AO CONSUMIDOR");
    ide.mod = 65;
    ide.serie = 2;
    ide.nNF = 77;
    ide.dEmi = QDateTime(QDate(2025, 7, 1), QTime(9, 30, 15), QTimeZone("America/Sao_Paulo"));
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

    Emitente(nfe);
    // The consumer is identified by a punctuated CPF alone, with no name or address.
    nfe.Dest.CNPJCPF = QStringLiteral("529.982.247-25");
    nfe.Dest.indIEDest = TindIEDest::inNaoContribuinte;

    // The first line has a fractional quantity: 0.5 x 14.9 = 7.45. With 2 x 5.49 = 10.98 the total
    // is 18.43.
    Item(nfe, "001", "PÃO FRANCÊS KG", "19059090", "0.5", 14.9, "7.45");
    Item(nfe, "002", "LEITE INTEGRAL 1L", "04012010", "2", 5.49, "10.98");

    nfe.Total.ICMSTot.vProd = M("18.43");
    nfe.Total.ICMSTot.vNF = M("18.43");
    nfe.Transp.modFrete = TpcnModalidadeFrete::mfSemFrete;

    TpagCollectionItem& p1 = nfe.pag.New();
    p1.tPag = TtPag::tPag01;
    p1.vPag = M("10");
    TpagCollectionItem& p2 = nfe.pag.New();
    p2.tPag = TtPag::tPag17;
    p2.vPag = M("10");
    p2.tpIntegra = TtpIntegra::tiPagIntegrado;
    // Cash 10 plus PIX 10, less 1.57 of change, gives the 18.43 of the sale.
    nfe.pag.vTroco = M("1.57");
}

// QR-Code da versão 2 em linha para a chave (o esquema confere o formato).
inline QString QrCode(const QString& chave)
{
    // Only the key varies. The 40 hexadecimal digits at the end are fixed text and not a hash of
    // the other fields, so this serves a check of format and not of content. MontarNFCe does not
    // call it; a test that wants the QR code sets it on the document itself.
    return QStringLiteral("https://www.homologacao.nfce.fazenda.sp.gov.br/qrcode?p=") + chave
        + QStringLiteral("|2|2|1|0123456789ABCDEF0123456789ABCDEF01234567");
}

} // namespace ApoioNFeXml
