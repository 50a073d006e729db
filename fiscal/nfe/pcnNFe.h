/*
 * Holds one invoice in memory as a tree of plain data classes rooted at TNFe, which the XML reader
 * fills group by group. Nothing here computes or validates: totals, taxes and items are
 * independent values, and keeping them consistent falls to whoever fills them. Since subgroups are
 * present even when the document lacks them, absence shows only through default values. Some enums
 * start at an explicit "none" value and others at a real code, so check the initial value before
 * treating a field as informed.
 */
#pragma once
// Modelo em memória de uma NF-e (modelo 55) ou NFC-e (modelo 65), leiaute
// 4.00 com os grupos da reforma tributária. Só dados: cada campo tem o nome
// do elemento (ou atributo) do leiaute que o carrega.
//
// Posse: os subgrupos são membros por valor (existem sempre, o dono os cria e
// os libera); as listas (TDoxObjectList) são donas dos itens, criados só com
// New. Dinheiro, quantidades e alíquotas dos grupos antigos são Currency
// (4 casas); vUnCom, vUnTrib, os créditos presumidos, as quantidades da cana e
// vNFTot são double. Datas: QDate quando o elemento é uma data, QDateTime
// quando é data e hora (nulos = sem data).
#include "fiscal/engine/DoxDFeConversao.h"
#include "fiscal/engine/DoxXmlBase.h"
#include "fiscal/engine/pcnProcDFe.h"
#include "fiscal/nfe/DoxDFeRTCClasses.h"
#include "fiscal/nfe/pcnConversaoNFe.h"
#include "platform/Currency.h"
#include "platform/DoxObjectList.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

// ---------------------------------------------------------------------------
// infNFe, ide e documentos referenciados

class TinfNFe {
public:
    QString ID;         // atributo "Id"
    // The reader sets this before the groups and compares it in hundredths to choose which tags to
    // read. The initial 0 therefore counts as older than 3.00.
    double Versao = 0;  // atributo "versao" (4.00 neste leiaute)
};

// AAMM stays text so that a leading zero survives: "0605" would turn into 605 as a number. mod is
// a number here, and the reader stores 55 when the text is not numeric.
class TRefNF {
public:
    int cUF = 0;
    QString AAMM;
    QString CNPJ;
    int mod = 0;
    int serie = 0;
    int nNF = 0;
};

// Unlike in TRefNF, mod is text, so "04" keeps its zero.
class TRefNFP {
public:
    int cUF = 0;
    QString AAMM;
    QString CNPJCPF;  // elemento "CNPJ" ou "CPF"
    QString IE;
    QString mod;
    int serie = 0;
    int nNF = 0;
};

class TRefECF {
public:
    // Starts at none, which tells an unused reference from one with a real model.
    TECFModRef mod = TECFModRef::ecfModRefNenhum;
    QString nECF;
    QString nCOO;
};

// One entry per NFref element. The kinds of reference sit side by side and no field records which
// one was used, so a consumer has to look at which of them is filled.
class TNFrefCollectionItem {
public:
    QString refNFe;
    QString refNFeSig;
    QString refCTe;
    TRefNF RefNF;
    TRefECF RefECF;
    TRefNFP RefNFP;
};

using TNFrefCollection = TDoxObjectList<TNFrefCollectionItem>;

class TIde {
public:
    int cUF = 0;
    // The reader stores -2 when the document's code is zero, so that writing it again keeps the
    // zeros. Compare with that in mind.
    int cNF = 0;
    QString natOp;
    // Starts at a real code, whereas the indicator of each payment in TpagCollectionItem starts at
    // none.
    TpcnIndicadorPagamento indPag = TpcnIndicadorPagamento::ipVista;
    int mod = 0;
    int serie = 0;
    int nNF = 0;
    // For layouts before 3.00, which give only a date, the reader sets the time to midnight.
    QDateTime dEmi;     // "dhEmi" ("dEmi" antes da 3.00)
    QDateTime dSaiEnt;  // "dhSaiEnt" ("dSaiEnt" antes da 3.00)
    // Kept apart from dSaiEnt: the reader does not merge the hour into the date.
    QTime hSaiEnt;      // só antes da 3.00
    TTipoNFe tpNF = TTipoNFe::tnEntrada;
    TidDest idDest = TidDest::idDest1;
    int cMunFG = 0;
    TNFrefCollection NFref;
    TDoxTipoImpressao tpImp = TDoxTipoImpressao::tiSemGeracao;
    TDoxTipoEmissao tpEmis = TDoxTipoEmissao::teNormal;
    int cDV = 0;
    // An object nobody has filled says production, so code that issues test documents has to set
    // this explicitly.
    TDoxTipoAmbiente tpAmb = TDoxTipoAmbiente::taProducao;
    TpcnFinalidadeNFe finNFe = TpcnFinalidadeNFe::fnNormal;
    TindFinal indFinal = TindFinal::indFinal0;
    TindPres indPres = TindPres::indPres0;
    TindIntermed indIntermed = TindIntermed::iiSemOperacao;
    TDoxProcessoEmissao procEmi = TDoxProcessoEmissao::peAplicativoContribuinte;
    QString verProc;
    QDateTime dhCont;
    QString xJust;
    int cMunFGIBS = 0;
    // This field and tpNFCredito are read only from 4.00 on; for older documents they stay at
    // none.
    TtpNFDebito tpNFDebito = TtpNFDebito::tdNenhum;
    TtpNFCredito tpNFCredito = TtpNFCredito::tcNenhum;
    TgCompraGov gCompraGov;
    TgPagAntecipado gPagAntecipado;
    QDate dPrevEntrega;
    QString cIndOp;
};

// ---------------------------------------------------------------------------
// Emitente, avulsa, destinatário, retirada e entrega

// Endereço do emitente e do destinatário (mesmos campos).
class TEndereco {
public:
    QString xLgr;
    QString nro;
    QString xCpl;
    QString xBairro;
    int cMun = 0;
    QString xMun;
    QString UF;
    int CEP = 0;
    // This country code and the name below are a pair. The reader overwrites both and puts these
    // values back when the document omits them.
    int cPais = 1058;
    QString xPais = QStringLiteral("BRASIL");
    QString fone;
};

// Two distinct types without members of their own. One routine taking a TEndereco reference fills
// both, so a field added to the base serves issuer and recipient alike.
class TenderEmit : public TEndereco {};
class TEnderDest : public TEndereco {};

class TEmit {
public:
    QString CNPJCPF;  // elemento "CNPJ" ou "CPF"
    QString xNome;
    QString xFant;
    TenderEmit EnderEmit;
    QString IE;
    QString IEST;
    QString IM;
    QString CNAE;
    TCRT CRT = TCRT::crt3;
    QString ISUFEmit;
};

// Both dates are plain QDate, without an hour, unlike the date and time fields of TIde.
class TAvulsa {
public:
    QString CNPJ;
    QString xOrgao;
    QString matr;
    QString xAgente;
    QString fone;
    QString UF;
    QString nDAR;
    QDate dEmi;
    Currency vDAR;
    QString repEmi;
    QDate dPag;
};

class TDest {
public:
    QString CNPJCPF;  // elemento "CNPJ" ou "CPF"
    QString idEstrangeiro;
    QString xNome;
    TEnderDest EnderDest;
    // Two kinds of absence differ here. If the whole recipient group is missing, the reader stores
    // inNaoContribuinte; if only the indicator is missing, this initial value stays.
    TindIEDest indIEDest = TindIEDest::inContribuinte;
    QString IE;
    QString ISUF;
    QString IM;
    QString email;
};

// Local de retirada e de entrega (mesmos campos, sem país padrão).
class TLocal {
public:
    QString CNPJCPF;
    QString xNome;
    QString xLgr;
    QString nro;
    QString xCpl;
    QString xBairro;
    int cMun = 0;
    QString xMun;
    QString UF;
    int CEP = 0;
    // Zero means not informed. The reader does not replace it with 1058 here, as it does for
    // TEndereco.
    int cPais = 0;
    QString xPais;
    QString fone;
    QString email;
    QString IE;
};

// Pickup and delivery differ only by type, so one routine fills both through the TLocal base.
class TRetirada : public TLocal {};
class TEntrega : public TLocal {};

// ---------------------------------------------------------------------------
// Produto

class TAdiCollectionItem {
public:
    int nAdicao = 0;
    int nSeqAdic = 0;
    QString cFabricante;
    Currency vDescDI;
    QString nDraw;
};

using TAdiCollection = TDoxObjectList<TAdiCollectionItem>;

// An import declaration owns its additions, which makes a list inside a list: removing a
// declaration removes its adi items too.
class TDICollectionItem {
public:
    QString nDI;
    QDate dDI;
    QString xLocDesemb;
    QString UFDesemb;
    QDate dDesemb;
    // Starts at a real transport code, as tpIntermedio does, so neither can show that the element
    // was missing.
    TtpViaTransp tpViaTransp = TtpViaTransp::tpViaTransp1;
    Currency vAFRMM;
    TtpIntermedio tpIntermedio = TtpIntermedio::tpIntermedio1;
    QString CNPJ;  // elemento "CNPJ" ou "CPF" do adquirente ou encomendante
    QString UFTerceiro;
    QString cExportador;
    TAdiCollection adi;
};

using TDICollection = TDoxObjectList<TDICollectionItem>;

// qExport is a Currency used as a quantity: it gives four exact decimal places, not a sum of
// money.
class TdetExportCollectionItem {
public:
    QString nDraw;
    QString nRE;
    QString chNFe;
    Currency qExport;
};

using TdetExportCollection = TDoxObjectList<TdetExportCollectionItem>;

class TRastroCollectionItem {
public:
    QString nLote;
    Currency qLote;
    QDate dFab;
    QDate dVal;
    QString cAgreg;
};

using TRastroCollection = TDoxObjectList<TRastroCollectionItem>;

// Weights, power and similar measures are text, so they keep the digits and zeros as written. The
// group exists in items that are not vehicles too, with these defaults.
class TveicProd {
public:
    TpcnTipoOperacao tpOp = TpcnTipoOperacao::toVendaConcessionaria;
    QString chassi;
    QString cCor;
    QString xCor;
    QString pot;
    QString cilin;
    QString pesoL;
    QString pesoB;
    QString nSerie;
    QString tpComb;
    QString nMotor;
    QString CMT;
    QString dist;
    int anoMod = 0;
    int anoFab = 0;
    QString tpPint;
    int tpVeic = 0;
    int espVeic = 0;
    QString VIN;
    TpcnCondicaoVeiculo condVeic = TpcnCondicaoVeiculo::cvAcabado;
    QString cMod;
    QString cCorDENATRAN;
    int lota = 0;
    int tpRest = 0;
};

// A product has a list of these. qLote is a quantity and vPMC a price, both with the four places
// of Currency.
class TMedCollectionItem {
public:
    QString cProdANVISA;
    QString xMotivoIsencao;
    QString nLote;
    Currency qLote;
    QDate dFab;
    QDate dVal;
    Currency vPMC;
};

using TMedCollection = TDoxObjectList<TMedCollectionItem>;

class TArmaCollectionItem {
public:
    TpcnTipoArma tpArma = TpcnTipoArma::taUsoPermitido;
    QString nSerie;
    QString nCano;
    QString descr;
};

using TArmaCollection = TDoxObjectList<TArmaCollectionItem>;

class TNVECollectionItem {
public:
    QString NVE;
};

using TNVECollection = TDoxObjectList<TNVECollectionItem>;

// Rate and value are double, unlike most amounts of the model, so compare them with a tolerance
// and not for equality. The reader fills this list only from 4.00 on.
class TCredPresumidoCollectionItem {
public:
    QString cCredPresumido;
    double pCredPresumido = 0;
    double vCredPresumido = 0;
};

using TCredPresumidoCollection = TDoxObjectList<TCredPresumidoCollectionItem>;

class TCIDE {
public:
    Currency qBCProd;
    Currency vAliqProd;
    Currency vCIDE;
};

class TICMSComb {
public:
    Currency vBCICMS;
    Currency vICMS;
    Currency vBCICMSST;
    Currency vICMSST;
};

class TICMSInter {
public:
    Currency vBCICMSSTDest;
    Currency vICMSSTDest;
};

class TICMSCons {
public:
    Currency vBCICMSSTCons;
    Currency vICMSSTCons;
    QString UFcons;
};

// Holds the meter readings before and after the sale. Nothing here checks that vEncFin is at least
// vEncIni or that the difference matches the quantity sold.
class Tencerrante {
public:
    int nBico = 0;
    int nBomba = 0;
    int nTanque = 0;
    Currency vEncIni;
    Currency vEncFin;
};

// One origin of a blended fuel, with its share in pOrig. The type does not enforce that the shares
// of a list add up to 100.
class TorigCombCollectionItem {
public:
    TindImport indImport = TindImport::iiNacional;
    int cUFOrig = 0;
    Currency pOrig;
};

using TorigCombCollection = TDoxObjectList<TorigCombCollectionItem>;

// Fuel data, present in every product by value. Its tax groups hold amounts of their own, separate
// from those in TImposto.
class TComb {
public:
    int cProdANP = 0;
    Currency pMixGN;
    QString descANP;
    Currency pGLP;
    Currency pGNn;
    Currency pGNi;
    Currency vPart;
    QString CODIF;
    Currency qTemp;
    QString UFCons;
    TCIDE CIDE;
    TICMSComb ICMSComb;
    TICMSInter ICMSInter;
    TICMSCons ICMSCons;
    Tencerrante encerrante;
    Currency pBio;
    TorigCombCollection origComb;
};

// Describes what is sold in one item. Commercial and taxable unit, quantity and price are separate
// sets, as a product may be sold by the box and taxed by the kilogram, so changing one set does
// not update the other.
class TProd {
public:
    QString cProd;
    // The reader does not take the attribute but numbers by position: the third item read gets 3.
    int nItem = 0;  // atributo "nItem" de "det" (base 1)
    QString cEAN;
    QString xProd;
    QString NCM;
    QString EXTIPI;
    QString CFOP;
    QString uCom;
    Currency qCom;
    // Double, because a unit price may need more than four places. With 0.0123456789 and a
    // quantity of 10000 the product is 123.456789, but cut to 0.0123 it would be 123.
    double vUnCom = 0;
    Currency vProd;
    QString cEANTrib;
    QString uTrib;
    Currency qTrib;
    double vUnTrib = 0;
    Currency vFrete;
    Currency vSeg;
    Currency vDesc;
    Currency vOutro;
    // Starts at "1", while the reader stores indTot0 for a missing element. A new item and a read
    // one can thus differ.
    TindTot indTot = TindTot::indTot1;
    TDICollection DI;
    QString xPed;
    QString nItemPed;
    TdetExportCollection detExport;
    TRastroCollection rastro;
    TveicProd veicProd;
    TMedCollection med;
    TArmaCollection arma;
    TComb comb;
    QString nRECOPI;
    QString nFCI;
    TNVECollection NVE;
    QString CEST;
    // Has three states, so a missing element is not confused with an answer of yes or no.
    TpcnIndEscala indEscala = TpcnIndEscala::ieNenhum;
    QString CNPJFab;
    QString cBenef;
    QString cBarra;
    QString cBarraTrib;
    TCredPresumidoCollection CredPresumido;
    TIndicadorEx indBemMovelUsado = TIndicadorEx::tieNenhum;
    TTpCredPresIBSZFM tpCredPresIBSZFM = TTpCredPresIBSZFM::tcpNenhum;
};

// ---------------------------------------------------------------------------
// Impostos do item

// Todas as situações do ICMS num registro só; o CST ou o CSOSN diz quais
// campos valem.
class TICMS {
public:
    TOrigemMercadoria orig = TOrigemMercadoria::oeNacional;
    // CST and CSOSN are alternatives for the same tax, and both start empty. Fill the one that
    // fits the issuer's tax regime and leave the other empty.
    TCSTIcms CST = TCSTIcms::cstVazio;
    TCSOSNIcms CSOSN = TCSOSNIcms::csosnVazio;
    TmodBC modBC = TmodBC::modBC0;
    Currency pRedBC;
    Currency vBC;
    Currency pICMS;
    Currency vICMS;
    TmodBCST modBCST = TmodBCST::modBCST0;
    Currency pMVAST;
    Currency pRedBCST;
    Currency vBCST;
    Currency pICMSST;
    Currency vICMSST;
    QString UFST;
    Currency pBCOp;
    Currency vBCSTRet;
    Currency vICMSSTRet;
    // Starts at a real reason, not at none, so its value alone does not prove that there is an
    // exemption. motDesICMSST behaves the same way.
    TmotDesICMS motDesICMS = TmotDesICMS::motDesICMS1;
    Currency pCredSN;
    Currency vCredICMSSN;
    Currency vBCSTDest;
    Currency vICMSSTDest;
    Currency vICMSDeson;
    Currency vICMSOp;
    Currency pDif;
    Currency vICMSDif;
    Currency vBCFCP;
    Currency pFCP;
    Currency vFCP;
    Currency vBCFCPST;
    Currency pFCPST;
    Currency vFCPST;
    Currency vBCFCPSTRet;
    Currency pFCPSTRet;
    Currency vFCPSTRet;
    Currency pST;
    Currency pRedBCEfet;
    Currency vBCEfet;
    Currency pICMSEfet;
    Currency vICMSEfet;
    Currency vICMSSubstituto;
    Currency vICMSSTDeson;
    TmotDesICMS motDesICMSST = TmotDesICMS::motDesICMS1;
    Currency vFCPDif;
    Currency vFCPEfet;
    Currency pFCPDif;
    // The single-phase fields use an amount per unit instead of a percentage: 100 units in qBCMono
    // at 1.5 in adRemICMS correspond to 150 in vICMSMono.
    Currency adRemICMS;
    Currency vICMSMono;
    Currency adRemICMSReten;
    Currency vICMSMonoReten;
    Currency vICMSMonoDif;
    Currency qBCMonoDif;
    Currency adRemICMSDif;
    Currency adRemICMSRet;
    Currency vICMSMonoRet;
    Currency qBCMono;
    Currency qBCMonoReten;
    Currency pRedAdRem;
    TmotRedAdRem motRedAdRem = TmotRedAdRem::motTranspColetivo;
    Currency vICMSMonoOp;
    Currency qBCMonoRet;
    // Three states again: not informed differs from an explicit no.
    TIndicadorEx indDeduzDeson = TIndicadorEx::tieNenhum;
    QString cBenefRBC;
};

class TIPI {
public:
    QString clEnq;
    QString CNPJProd;
    QString cSelo;
    int qSelo = 0;
    QString cEnq;
    // The default is a real code, so a new item already looks like it has an IPI situation. Set it
    // on purpose.
    TCSTIPI CST = TCSTIPI::ipi00;
    Currency vBC;
    Currency qUnid;
    Currency vUnid;
    Currency pIPI;
    Currency vIPI;
};

class TII {
public:
    Currency vBC;
    Currency vDespAdu;
    Currency vII;
    Currency vIOF;
};

// The tax comes either from a percentage, with vBC and pPIS, or from a quantity, with qBCProd and
// vAliqProd. For example, 200 in vBC at 1.65 percent gives 3.30, and 100 units at 0.05 give 5.00.
// CST tells which pair applies; vPIS is stored, not derived.
class TPIS {
public:
    TCSTPis CST = TCSTPis::pis01;
    Currency vBC;
    Currency pPIS;
    Currency vPIS;
    Currency qBCProd;
    Currency vAliqProd;
};

class TPISST {
public:
    Currency vBC;
    Currency pPIS;
    Currency qBCProd;
    Currency vAliqProd;
    Currency vPIS;
    // None differs from a real answer on whether the amount enters the total.
    TindSomaPISST indSomaPISST = TindSomaPISST::indSomaPISSTNenhum;
};

// Mirrors TPIS with its own rate and amount names, so a change in how one is handled usually
// belongs in the other.
class TCOFINS {
public:
    TCSTCofins CST = TCSTCofins::cof01;
    Currency vBC;
    Currency pCOFINS;
    Currency vCOFINS;
    Currency vAliqProd;
    Currency qBCProd;
};

class TCOFINSST {
public:
    Currency vBC;
    Currency pCOFINS;
    Currency qBCProd;
    Currency vAliqProd;
    Currency vCOFINS;
    TindSomaCOFINSST indSomaCOFINSST = TindSomaCOFINSST::indSomaCOFINSSTNenhum;
};

// cMunFG and cMun are two separate municipality codes, both 0 until informed, and cPais has no
// default country.
class TISSQN {
public:
    Currency vBC;
    Currency vAliq;
    Currency vISSQN;
    int cMunFG = 0;
    QString cListServ;
    TISSQNcSitTrib cSitTrib = TISSQNcSitTrib::cSitTribNenhum;
    Currency vDeducao;
    Currency vOutro;
    Currency vDescIncond;
    Currency vDescCond;
    Currency vISSRet;
    TindISS indISS = TindISS::indISS1;
    QString cServico;
    int cMun = 0;
    int cPais = 0;
    QString nProcesso;
    // Starts at yes. Set it explicitly when there is no incentive.
    TindIncentivo indIncentivo = TindIncentivo::iiSim;
};

// Splits the interstate tax between destination and origin: vICMSUFDest and vICMSUFRemet are
// stored shares, and nothing here derives them from pICMSInterPart.
class TICMSUFDest {
public:
    Currency vBCUFDest;
    Currency vBCFCPUFDest;
    Currency pFCPUFDest;
    Currency pICMSUFDest;
    Currency pICMSInter;
    Currency pICMSInterPart;
    Currency vFCPUFDest;
    Currency vICMSUFDest;
    Currency vICMSUFRemet;
};

// Each tax is present by value, including ICMS and ISSQN side by side. Whether a group counts for
// the item has to be judged from its contents, not from its existence.
class TImposto {
public:
    Currency vTotTrib;
    TICMS ICMS;
    TIPI IPI;
    TII II;
    TPIS PIS;
    TPISST PISST;
    TCOFINS COFINS;
    TCOFINSST COFINSST;
    TISSQN ISSQN;
    TICMSUFDest ICMSUFDest;
    TgIS IS;
    TIBSCBS IBSCBS;
};

// A single note per item, unlike the lists of notes in TInfAdic.
class TobsItem {
public:
    QString xCampo;
    QString xTexto;
};

// pDevol and vIPIDevol are flat here, though the XML nests them under impostoDevol and its IPI
// child.
class TDetCollectionItem {
public:
    TProd Prod;
    TImposto Imposto;
    Currency pDevol;
    Currency vIPIDevol;
    QString infAdProd;
    TobsItem obsCont;
    TobsItem obsFisco;
    Currency vItem;
    TDFeReferenciado DFeReferenciado;
};

using TDetCollection = TDoxObjectList<TDetCollectionItem>;

// ---------------------------------------------------------------------------
// Totais

class TICMSTot {
public:
    Currency vBC;
    Currency vICMS;
    Currency vICMSDeson;
    Currency vFCPUFDest;
    Currency vICMSUFDest;
    Currency vICMSUFRemet;
    Currency vFCP;
    Currency vBCST;
    Currency vST;
    Currency vFCPST;
    Currency vFCPSTRet;
    Currency vProd;
    Currency vFrete;
    Currency vSeg;
    Currency vDesc;
    Currency vII;
    Currency vIPI;
    Currency vIPIDevol;
    Currency vPIS;
    Currency vCOFINS;
    Currency vOutro;
    Currency vNF;
    Currency vTotTrib;
    Currency vICMSMono;
    Currency vICMSMonoReten;
    Currency vICMSMonoRet;
    Currency qBCMono;
    Currency qBCMonoReten;
    Currency qBCMonoRet;
};

// Totals for services, separate from the ICMS totals even where names coincide, such as vPIS,
// vCOFINS and vBC.
class TISSQNtot {
public:
    Currency vServ;
    Currency vBC;
    Currency vISS;
    Currency vPIS;
    Currency vCOFINS;
    QDate dCompet;
    Currency vDeducao;
    Currency vOutro;
    Currency vDescIncond;
    Currency vDescCond;
    Currency vISSRet;
    // Starts at a real regime, but the reader stores RTISSNenhum when the element is empty.
    TRegTribISSQN cRegTrib = TRegTribISSQN::RTISSMicroempresaMunicipal;
};

class TretTrib {
public:
    Currency vRetPIS;
    Currency vRetCOFINS;
    Currency vRetCSLL;
    Currency vBCIRRF;
    Currency vIRRF;
    Currency vBCRetPrev;
    Currency vRetPrev;
};

class TTotal {
public:
    TICMSTot ICMSTot;
    TISSQNtot ISSQNtot;
    TretTrib retTrib;
    TISTot ISTot;
    TIBSCBSTot IBSCBSTot;
    // Double, unlike vNF in TICMSTot, so comparing the two needs a tolerance.
    double vNFTot = 0;
};

// ---------------------------------------------------------------------------
// Transporte, cobrança e pagamento

class TTransporta {
public:
    QString CNPJCPF;
    QString xNome;
    QString IE;
    QString xEnder;
    QString xMun;
    QString UF;
};

class TretTransp {
public:
    Currency vServ;
    Currency vBCRet;
    Currency pICMSRet;
    Currency vICMSRet;
    QString CFOP;
    int cMunFG = 0;
};

// The single towing vehicle. Trailers have the same fields but their own type and are kept in the
// Reboque list.
class TveicTransp {
public:
    QString placa;
    QString UF;
    QString RNTC;
};

class TReboqueCollectionItem {
public:
    QString placa;
    QString UF;
    QString RNTC;
};

using TReboqueCollection = TDoxObjectList<TReboqueCollectionItem>;

class TLacresCollectionItem {
public:
    QString nLacre;
};

using TLacresCollection = TDoxObjectList<TLacresCollectionItem>;

// One group of packages. Weights are Currency and so keep the three places the reader asks for,
// and the seals belong to the group.
class TVolCollectionItem {
public:
    int qVol = 0;
    QString esp;
    QString marca;
    QString nVol;
    Currency pesoL;
    Currency pesoB;
    TLacresCollection Lacres;
};

using TVolCollection = TDoxObjectList<TVolCollectionItem>;

class TTransp {
public:
    // Starts at a real freight mode, not at a "no freight" value.
    TpcnModalidadeFrete modFrete = TpcnModalidadeFrete::mfContaEmitente;
    TTransporta Transporta;
    TretTransp retTransp;
    TveicTransp veicTransp;
    TVolCollection Vol;
    TReboqueCollection Reboque;
    QString vagao;
    QString balsa;
};

class TFat {
public:
    QString nFat;
    Currency vOrig;
    Currency vDesc;
    Currency vLiq;
};

class TDupCollectionItem {
public:
    QString nDup;
    QDate dVenc;
    Currency vDup;
};

using TDupCollection = TDoxObjectList<TDupCollectionItem>;

// The invoice and its instalments are independent: vLiq is not recomputed when an entry of Dup
// changes.
class TCobr {
public:
    TFat Fat;
    TDupCollection Dup;
};

// One means of payment. The card fields keep their defaults when the payment has no card group.
class TpagCollectionItem {
public:
    TtPag tPag = TtPag::tPag01;
    QString xPag;
    Currency vPag;
    TtpIntegra tpIntegra = TtpIntegra::tiNaoInformado;
    QString CNPJ;
    TtBand tBand = TtBand::tBandNenhum;
    QString cAut;
    // None by default, since each payment may leave out the indicator.
    TpcnIndicadorPagamento indPag = TpcnIndicadorPagamento::ipNenhum;
    QDate dPag;
    QString CNPJPag;
    QString UFPag;
    QString CNPJReceb;
    QString idTermPag;
};

// A única lista com campo próprio: o troco.
class TpagCollection : public TDoxObjectList<TpagCollectionItem> {
public:
    // Change given back, one value for the whole list and not per payment. The reader zeroes it
    // separately from emptying the list.
    Currency vTroco;
};

// ---------------------------------------------------------------------------
// Grupos do fim do documento

class TinfIntermed {
public:
    QString CNPJ;
    QString idCadIntTran;
};

class TobsContCollectionItem {
public:
    QString xCampo;
    QString xTexto;
};

using TobsContCollection = TDoxObjectList<TobsContCollectionItem>;

class TobsFiscoCollectionItem {
public:
    QString xCampo;
    QString xTexto;
};

using TobsFiscoCollection = TDoxObjectList<TobsFiscoCollectionItem>;

// indProc starts at a real origin code and tpAto at none, so only the second can show a missing
// element.
class TprocRefCollectionItem {
public:
    QString nProc;
    TindProc indProc = TindProc::indProc0;
    TtpAto tpAto = TtpAto::taNenhum;
};

using TprocRefCollection = TDoxObjectList<TprocRefCollectionItem>;

class TInfAdic {
public:
    QString infAdFisco;
    QString infCpl;
    TobsContCollection obsCont;
    TobsFiscoCollection obsFisco;
    TprocRefCollection procRef;
};

class TExporta {
public:
    QString UFEmbarq;  // leiautes antigos
    QString xLocEmbarq;
    QString UFSaidaPais;
    QString xLocExporta;
    QString xLocDespacho;
};

class TCompra {
public:
    QString xNEmp;
    QString xPed;
    QString xCont;
};

class TForDiaCollectionItem {
public:
    // The reader requires a whole number in this attribute and raises an exception otherwise.
    int dia = 0;  // atributo "dia"
    Currency qtde;
};

using TForDiaCollection = TDoxObjectList<TForDiaCollectionItem>;

class TDeducCollectionItem {
public:
    QString xDed;
    Currency vDed;
};

using TDeducCollection = TDoxObjectList<TDeducCollectionItem>;

// Quantities are double while money is Currency. vLiqFor is a stored figure, expected to be vFor
// less vTotDed but not calculated here: 1000 less 150 would be 850.
class Tcana {
public:
    QString safra;
    QString ref;
    TForDiaCollection fordia;
    double qTotMes = 0;
    double qTotAnt = 0;
    double qTotGer = 0;
    TDeducCollection deduc;
    Currency vFor;
    Currency vTotDed;
    Currency vLiqFor;
};

class TautXMLCollectionItem {
public:
    QString CNPJCPF;  // elemento "CNPJ" ou "CPF"
};

using TautXMLCollection = TDoxObjectList<TautXMLCollectionItem>;

class TinfNFeSupl {
public:
    // The plain address text: the reader strips CDATA markers left inside it, so a writer has to
    // escape or wrap it again.
    QString qrCode;
    QString urlChave;
};

class TinfRespTec {
public:
    QString CNPJ;
    QString xContato;
    QString email;
    QString fone;
    // A number, so leading zeros of the identifier are lost: "01" is kept as 1.
    int idCSRT = 0;
    QString hashCSRT;  // o resumo, nunca o próprio código
};

class TdefensivoCollectionItem {
public:
    QString nReceituario;
    QString CPFRespTec;
};

using TdefensivoCollection = TDoxObjectList<TdefensivoCollectionItem>;

// Only the type has a none value; the other fields are text and stay empty when there is no guide.
class TguiaTransito {
public:
    QString UFGuia;
    TtpGuia tpGuia = TtpGuia::tpgNenhum;
    QString serieGuia;
    QString nGuia;
};

class Tagropecuario {
public:
    TdefensivoCollection defensivo;
    TguiaTransito guiaTransito;
};

// Signature value and key parts are kept as the text found in the XML, neither decoded nor
// verified here.
class TinfPAA {
public:
    QString CNPJPAA;
    QString SignatureValue;
    QString Modulus;
    QString Exponent;
};

// ---------------------------------------------------------------------------
// O documento

class TNFe {
public:
    TNFe();
    ~TNFe();
    // Copying is deleted, and that also leaves the class without a move, so pass a document by
    // pointer or reference and keep it alive while others point to it.
    TNFe(const TNFe&) = delete;
    TNFe& operator=(const TNFe&) = delete;

    TinfNFe infNFe;
    TIde Ide;
    TEmit Emit;
    TAvulsa Avulsa;
    TDest Dest;
    TRetirada Retirada;
    TEntrega Entrega;
    TDetCollection Det;
    TTotal Total;
    TTransp Transp;
    TCobr Cobr;
    // Its own list type, because it also carries the change.
    TpagCollection pag;
    TinfIntermed infIntermed;
    TInfAdic InfAdic;
    TExporta exporta;
    TCompra compra;
    Tcana cana;
    TSignature signature;
    // Comes from the envelope around the invoice and not from infNFe, so a document without an
    // envelope leaves it at its initial values.
    TProcDFe procNFe;  // protocolo de autorização (criado com textos vazios)
    TautXMLCollection autXML;
    TinfNFeSupl infNFeSupl;
    TinfRespTec infRespTec;
    Tagropecuario agropecuario;
    TinfPAA infPAA;
};
