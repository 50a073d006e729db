/*
 * Forms a tree of plain records with TMDFe at its root. The four transport modals sit side by
 * side, while cargo documents nest by unloading municipality, document, transport unit, cargo unit
 * and seal. Several record types serve more than one branch, so changing one affects all its uses.
 * Nothing here ties one field to another: code that fills the tree must keep counts, totals and
 * lists in agreement.
 */
#pragma once
// Modelo em memória de um MDF-e (modelo 58), leiaute 3.00, com os poucos
// campos que só o leiaute 1.00 punha em outro lugar (RNTRC, CIOT e valePed
// direto em rodo). Só dados: cada campo tem o nome do elemento (ou
// atributo) que o carrega; as regras de tamanho, formato e versão ficam no
// escritor e no leitor.
//
// Posse: os subgrupos são membros por valor (existem sempre); as listas
// (TDoxObjectList) são donas dos itens, criados com New. Valores e
// quantidades (até 4 casas) são Currency; latitude e longitude são double.
// Datas: QDate quando o elemento é uma data, QDateTime quando é data e hora
// (nulos = sem data).
//
// As classes ficam no namespace mdfe: a NF-e e o CT-e têm classes com os
// mesmos nomes (TIde, TSegCollection, TautXMLCollection...).
#include "fiscal/engine/DoxDFeConversao.h"
#include "fiscal/engine/DoxXmlBase.h"
#include "fiscal/engine/pcnProcDFe.h"
#include "fiscal/mdfe/DoxMDFe.Conversao.h"
#include "platform/Currency.h"
#include "platform/DoxObjectList.h"

#include <QDate>
#include <QDateTime>
#include <QString>

namespace mdfe {

// Namespace do leiaute do MDF-e.
inline const QString NAME_SPACE_MDFE = QStringLiteral("http://www.portalfiscal.inf.br/mdfe");

// ---------------------------------------------------------------------------
// Identificação e emitente

class TinfMDFe {
public:
    // With the prefix the text has 48 characters, so the bare key starts at index 4.
    QString Id;         // "MDFe" + chave de 44 dígitos
    // As a double it carries no decimal places of its own: 3.00 must be formatted with two
    // decimals to appear that way in text.
    double versao = 0;  // 3.00 neste leiaute
};

class TinfMunCarregaCollectionItem {
public:
    int cMunCarrega = 0;
    QString xMunCarrega;
};
using TinfMunCarregaCollection = TDoxObjectList<TinfMunCarregaCollectionItem>;

class TinfPercursoCollectionItem {
public:
    QString UFPer;
};
using TinfPercursoCollection = TDoxObjectList<TinfPercursoCollectionItem>;

// A new record already reads as production, normal emission and road modal, so a test or
// contingency document must change these values explicitly.
class TIde {
public:
    int cUF = 0;
    TDoxTipoAmbiente tpAmb = TDoxTipoAmbiente::taProducao;
    TTpEmitenteMDFe tpEmit = TTpEmitenteMDFe::teTransportadora;
    TTransportadorMDFe tpTransp = TTransportadorMDFe::ttNenhum;
    QString mod;
    int serie = 0;
    int nMDF = 0;
    // An int drops leading zeros: a code 00001234 is held as 1234 and needs padding to eight
    // digits wherever it goes into the access key.
    int cMDF = 0;
    int cDV = 0;
    // Changing the modal neither creates nor clears anything: rodo, aereo, aquav and ferrov exist
    // side by side in TMDFe, and data left in another group stays there.
    TModalMDFe modal = TModalMDFe::moRodoviario;
    QDateTime dhEmi;
    TDoxTipoEmissao tpEmis = TDoxTipoEmissao::teNormal;
    TDoxProcessoEmissao procEmi = TDoxProcessoEmissao::peAplicativoContribuinte;
    QString verProc;
    QString UFIni;
    QString UFFim;
    TinfMunCarregaCollection infMunCarrega;
    TinfPercursoCollection infPercurso;
    QDateTime dhIniViagem;
    TIndicador indCanalVerde = TIndicador::tiNao;
    TIndicador indCarregaPosterior = TIndicador::tiNao;
};

class TenderEmit {
public:
    QString xLgr;
    QString nro;
    QString xCpl;
    QString xBairro;
    int cMun = 0;
    QString xMun;
    // Held as a number, so 01234-567 becomes 1234567; the eight-digit form needs its leading zero
    // put back.
    int CEP = 0;
    QString UF;
    QString fone;
    QString email;
};

class Temit {
public:
    // One field takes either document; its length tells them apart, 14 characters for a CNPJ and
    // 11 for a CPF.
    QString CNPJCPF;
    QString IE;
    QString xNome;
    QString xFant;
    TenderEmit enderEmit;
};

// ---------------------------------------------------------------------------
// Modal rodoviário

class TinfCIOTCollectionItem {
public:
    QString CIOT;
    QString CNPJCPF;
};
using TinfCIOTCollection = TDoxObjectList<TinfCIOTCollectionItem>;

class TdispCollectionItem {
public:
    QString CNPJForn;
    QString CNPJPg;  // CNPJ ou CPF do pagador (elementos "CNPJPg" e "CPFPg")
    QString nCompra;
    Currency vValePed;
    TtpValePed tpValePed = TtpValePed::tvpNenhum;
};
using TdispCollection = TDoxObjectList<TdispCollectionItem>;

// Used both in infANTT and directly in Trodo. These are two separate objects, so filling one
// leaves the other empty.
class TvalePed {
public:
    TdispCollection disp;
    TcategCombVeic categCombVeic = TcategCombVeic::tcNenhum;
};

class TinfContrato {
public:
    QString NroContrato;
    Currency vContratoGlobal;
};

// The Brazilian document and the foreign identifier have separate fields and no selector; the one
// that is filled identifies the contracting party.
class TinfContratanteCollectionItem {
public:
    QString xNome;
    QString CNPJCPF;
    QString idEstrangeiro;
    TinfContrato infContrato;
};
using TinfContratanteCollection = TDoxObjectList<TinfContratanteCollectionItem>;

class TCompCollectionItem {
public:
    // A new component already counts as toll, so other kinds must be set explicitly.
    TComp tpComp = TComp::tcValePedagio;
    Currency vComp;
    QString xComp;
};
using TCompCollection = TDoxObjectList<TCompCollectionItem>;

class TInfPrazoCollectionItem {
public:
    int nParcela = 0;
    QDate dVenc;
    Currency vParcela;
};
using TInfPrazoCollection = TDoxObjectList<TInfPrazoCollectionItem>;

// Bank with branch, CNPJIPEF and PIX are kept side by side without a selector, so whichever text
// is filled shows how payment is made.
class TinfBanc {
public:
    QString codBanco;
    QString codAgencia;
    QString CNPJIPEF;
    QString PIX;
};

class TinfPagCollectionItem {
public:
    QString xNome;
    QString CNPJCPF;
    QString idEstrangeiro;
    TCompCollection Comp;
    // A stored amount, not a sum of Comp: adding components of 100.00 and 50.00 does not change
    // it.
    Currency vContrato;
    TIndAltoDesemp indAltoDesemp = TIndAltoDesemp::iadNao;
    TIndPag indPag = TIndPag::ipVista;
    Currency vAdiant;
    TIndicador indAntecipaAdiant = TIndicador::tiNao;
    // Independent of indPag: adding installments does not move that field away from its initial
    // cash value.
    TInfPrazoCollection infPrazo;
    TtpAntecip tpAntecip = TtpAntecip::taNenhum;
    TinfBanc infBanc;
};
using TinfPagCollection = TDoxObjectList<TinfPagCollectionItem>;

class TinfANTT {
public:
    QString RNTRC;
    TinfCIOTCollection infCIOT;
    TinfContratanteCollection infContratante;
    TvalePed valePed;
    TinfPagCollection infPag;
};

// Shared by the tractor and the trailers. As a value member it exists even when no owner was
// given, so its presence has to be judged from its contents.
class Tprop {
public:
    QString CNPJCPF;
    QString RNTRC;
    QString xNome;
    QString IE;
    QString UF;
    TtpProp tpProp = TtpProp::tpTACAgregado;
};

class TcondutorCollectionItem {
public:
    QString xNome;
    QString CPF;
};
using TcondutorCollection = TDoxObjectList<TcondutorCollectionItem>;

// Drivers and tpRod belong to the tractor only; the trailer record repeats the other fields but
// has neither.
class TveicTracao {
public:
    QString cInt;
    QString placa;
    QString RENAVAM;
    // Weights and capacities are whole numbers, so a fraction assigned to them is lost.
    int tara = 0;
    int capKG = 0;
    int capM3 = 0;
    Tprop prop;
    TcondutorCollection condutor;
    TTipoRodado tpRod = TTipoRodado::trNaoAplicavel;
    TTipoCarroceria tpCar = TTipoCarroceria::tcNaoAplicavel;
    QString UF;
};

class TveicReboqueCollectionItem {
public:
    QString cInt;
    QString placa;
    QString RENAVAM;
    int tara = 0;
    int capKG = 0;
    int capM3 = 0;
    Tprop prop;
    TTipoCarroceria tpCar = TTipoCarroceria::tcNaoAplicavel;
    QString UF;
};
using TveicReboqueCollection = TDoxObjectList<TveicReboqueCollectionItem>;

class TlacresCollectionItem {
public:
    QString nLacre;
};
using TlacresCollection = TDoxObjectList<TlacresCollectionItem>;

// RNTRC, CIOT and toll data have a second place inside infANTT, where CIOT is a list rather than a
// single text. Nothing copies between the two places, so the code must fill the one its layout
// version uses.
class Trodo {
public:
    QString RNTRC;  // lugar do leiaute 1.00
    QString CIOT;   // lugar do leiaute 1.00
    TinfANTT infANTT;
    TveicTracao veicTracao;
    TveicReboqueCollection veicReboque;
    TvalePed valePed;  // lugar do leiaute 1.00
    QString codAgPorto;
    TlacresCollection lacRodo;
};

// ---------------------------------------------------------------------------
// Modais aéreo, aquaviário e ferroviário

class Taereo {
public:
    QString nac;
    QString matr;
    QString nVoo;
    QString cAerEmb;
    QString cAerDes;
    // Only the day is kept, unlike dhTrem in the rail group, which also has the time.
    QDate dVoo;
};

class TinfTermCarregCollectionItem {
public:
    QString cTermCarreg;
    QString xTermCarreg;
};
using TinfTermCarregCollection = TDoxObjectList<TinfTermCarregCollectionItem>;

class TinfTermDescarregCollectionItem {
public:
    QString cTermDescarreg;
    QString xTermDescarreg;
};
using TinfTermDescarregCollection = TDoxObjectList<TinfTermDescarregCollectionItem>;

class TinfEmbCombCollectionItem {
public:
    QString cEmbComb;
    QString xBalsa;
};
using TinfEmbCombCollection = TDoxObjectList<TinfEmbCombCollectionItem>;

// Empty units carry just an identifier and a type; seals and apportioned quantity exist only in
// TinfUnidCargaCollectionItem, used for units tied to a document.
class TinfUnidCargaVaziaCollectionItem {
public:
    QString idUnidCargaVazia;
    TUnidCarga tpUnidCargaVazia = TUnidCarga::ucContainer;
};
using TinfUnidCargaVaziaCollection = TDoxObjectList<TinfUnidCargaVaziaCollectionItem>;

class TinfUnidTranspVaziaCollectionItem {
public:
    QString idUnidTranspVazia;
    TUnidTransp tpUnidTranspVazia = TUnidTransp::utRodoTracao;
};
using TinfUnidTranspVaziaCollection = TDoxObjectList<TinfUnidTranspVaziaCollectionItem>;

class Taquav {
public:
    QString CNPJAgeNav;
    QString irin;
    QString tpEmb;
    QString cEmbar;
    QString xEmbar;
    QString nViagem;  // elemento "nViag"
    QString cPrtEmb;
    QString cPrtDest;
    QString prtTrans;
    TTipoNavegacao tpNav = TTipoNavegacao::tnInterior;
    TinfTermCarregCollection infTermCarreg;
    TinfTermDescarregCollection infTermDescarreg;
    TinfEmbCombCollection infEmbComb;
    TinfUnidCargaVaziaCollection infUnidCargaVazia;
    TinfUnidTranspVaziaCollection infUnidTranspVazia;
    QString MMSI;
};

class TvagCollectionItem {
public:
    Currency pesoBC;
    Currency pesoR;
    QString tpVag;
    QString serie;
    int nVag = 0;
    int nSeq = 0;
    Currency TU;
};
using TvagCollection = TDoxObjectList<TvagCollectionItem>;

class Tferrov {
public:
    QString xPref;
    QDateTime dhTrem;
    QString xOri;
    QString xDest;
    // A separate count that does not follow the list: adding three items to vag leaves it at 0
    // until it is set to 3.
    int qVag = 0;
    TvagCollection vag;
};

// ---------------------------------------------------------------------------
// Documentos (municípios de descarregamento)

class TinfUnidCargaCollectionItem {
public:
    TUnidCarga tpUnidCarga = TUnidCarga::ucContainer;
    QString idUnidCarga;
    TlacresCollection lacUnidCarga;
    Currency qtdRat;
};
using TinfUnidCargaCollection = TDoxObjectList<TinfUnidCargaCollectionItem>;

// Seals are kept at two levels. A truck with two containers is one item here, with its own seals
// in lacUnidTransp and two infUnidCarga items, each holding the seals of its container. Despite
// the CTe in its name, the list type also serves the other document kinds.
class TinfUnidTranspCollectionItem {
public:
    TUnidTransp tpUnidTransp = TUnidTransp::utRodoTracao;
    QString idUnidTransp;
    TlacresCollection lacUnidTransp;
    TinfUnidCargaCollection infUnidCarga;
    Currency qtdRat;
};
using TinfUnidTranspCTeCollection = TDoxObjectList<TinfUnidTranspCollectionItem>;

class TPeriCollectionItem {
public:
    QString nONU;
    QString xNomeAE;
    QString xClaRisco;
    QString grEmb;
    // This and qVolTipo are text, unlike the Currency quantities elsewhere, so they hold whatever
    // wording was assigned and cannot be summed directly.
    QString qTotProd;
    QString qVolTipo;
};
using TPeriCTeCollection = TDoxObjectList<TPeriCollectionItem>;

class TinfEntregaParcial {
public:
    Currency qtdTotal;
    Currency qtdParcial;
};

class TinfNFePrestParcialCollectionItem {
public:
    QString chNFe;
};
using TinfNFePrestParcialCollection = TDoxObjectList<TinfNFePrestParcialCollectionItem>;

class TinfCTeCollectionItem {
public:
    QString chCTe;
    QString SegCodBarra;
    QString indReentrega;
    TinfUnidTranspCTeCollection infUnidTransp;
    TPeriCTeCollection peri;
    TinfEntregaParcial infEntregaParcial;
    // Starts at a none value, so an indicator left unset differs from one set on purpose; the
    // TIndicador fields start at no instead.
    TIndicadorEx indPrestacaoParcial = TIndicadorEx::tieNenhum;
    TinfNFePrestParcialCollection infNFePrestParcial;
};
using TinfCTeCollection = TDoxObjectList<TinfCTeCollectionItem>;

// These documents have no access key field, so number, series, subseries and issue date together
// identify them.
class TinfCTCollectionItem {
public:
    QString nCT;
    int serie = 0;
    int subser = 0;
    QDate dEmi;
    Currency vCarga;
    TinfUnidTranspCTeCollection infUnidTransp;
};
using TinfCTCollection = TDoxObjectList<TinfCTCollectionItem>;

class TinfNFeCollectionItem {
public:
    QString chNFe;
    QString SegCodBarra;
    QString indReentrega;
    TinfUnidTranspCTeCollection infUnidTransp;
    TPeriCTeCollection peri;
};
using TinfNFeCollection = TDoxObjectList<TinfNFeCollectionItem>;

// Also without an access key: the issuer's CNPJ and state are kept here because number and series
// alone do not identify an invoice across issuers.
class TinfNFCollectionItem {
public:
    QString CNPJ;
    QString UF;
    int nNF = 0;
    int serie = 0;
    QDate dEmi;
    Currency vNF;
    int PIN = 0;
    TinfUnidTranspCTeCollection infUnidTransp;
};
using TinfNFCollection = TDoxObjectList<TinfNFCollectionItem>;

class TinfMDFeTranspCollectionItem {
public:
    QString chMDFe;
    QString indReentrega;
    TinfUnidTranspCTeCollection infUnidTransp;
    TPeriCTeCollection peri;
};
using TinfMDFeTranspCollection = TDoxObjectList<TinfMDFeTranspCollectionItem>;

// A document belongs to the municipality whose list contains it. Two CT-e for one city and one for
// another make two items, with infCTe lists of two and one.
class TinfMunDescargaCollectionItem {
public:
    int cMunDescarga = 0;
    QString xMunDescarga;
    TinfCTeCollection infCTe;
    TinfCTCollection infCT;
    TinfNFeCollection infNFe;
    TinfNFCollection infNF;
    TinfMDFeTranspCollection infMDFeTransp;
};
using TinfMunDescargaCollection = TDoxObjectList<TinfMunDescargaCollectionItem>;

class TinfDoc {
public:
    TinfMunDescargaCollection infMunDescarga;
};

// ---------------------------------------------------------------------------
// Seguro, produto predominante, totais e grupos finais

class TAverCollectionItem {
public:
    QString nAver;
};
using TAverCollection = TDoxObjectList<TAverCollectionItem>;

class TSegCollectionItem {
public:
    TRspSegMDFe respSeg = TRspSegMDFe::rsEmitente;
    QString CNPJCPF;  // responsável pelo seguro
    QString xSeg;     // seguradora
    QString CNPJ;     // CNPJ da seguradora
    QString nApol;
    // Endorsement numbers hang from their policy: three under the same policy are one insurance
    // item with three entries, not three items.
    TAverCollection aver;
};
using TSegCollection = TDoxObjectList<TSegCollectionItem>;

class TinfLocal {
public:
    int CEP = 0;
    // Coordinates are double because Currency stops at four decimals: -12.345678 would lose its
    // last two digits.
    double latitude = 0;
    double longitude = 0;
};

class TprodPred {
public:
    TCarga tpCarga = TCarga::tcGranelSolido;
    QString xProd;
    QString cEAN;
    QString NCM;
    TinfLocal infLocalCarrega;
    TinfLocal infLocalDescarrega;
};

// Totals are stored values, never counted from infDoc. With two CT-e in one municipality and one
// in another, qCTe must be set to 3 by the code that fills the document.
class Ttot {
public:
    int qCTe = 0;
    int qCT = 0;
    int qNFe = 0;
    int qNF = 0;
    int qMDFe = 0;
    Currency vCarga;
    // Gives the unit of qCarga, so the two change together: a weight assigned while this stays at
    // its initial value would read as cubic metres.
    TUnidMed cUnid = TUnidMed::uM3;
    Currency qCarga;
};

class TautXMLCollectionItem {
public:
    QString CNPJCPF;
};
using TautXMLCollection = TDoxObjectList<TautXMLCollectionItem>;

class TinfAdic {
public:
    QString infAdFisco;
    QString infCpl;
};

class TinfRespTec {
public:
    QString CNPJ;
    QString xContato;
    QString email;
    QString fone;
    // Leading zeros are not kept: an identifier 001 is held as 1.
    int idCSRT = 0;
    QString hashCSRT;
};

class TinfMDFeSupl {
public:
    QString qrCodMDFe;
};

// ---------------------------------------------------------------------------
// O documento

class TMDFe {
public:
    TMDFe();
    // Copying is disabled, and declaring these also suppresses the implicit moves. Pass the
    // document by reference or pointer; it cannot be an element of a container that copies or
    // moves its items.
    TMDFe(const TMDFe&) = delete;
    TMDFe& operator=(const TMDFe&) = delete;

    TinfMDFe infMDFe;
    TIde ide;
    Temit Emit;  // grupo "emit" ("emit" é palavra reservada do Qt)
    Trodo rodo;
    Taereo aereo;
    Taquav aquav;
    Tferrov ferrov;
    TinfDoc infDoc;
    TSegCollection seg;
    Ttot tot;
    // Seals of the whole manifest, separate from rodo.lacRodo and from those of each transport or
    // cargo unit.
    TlacresCollection lacres;
    TautXMLCollection autXML;
    TinfAdic infAdic;
    TinfRespTec infRespTec;
    TinfMDFeSupl infMDFeSupl;
    TprodPred prodPred;
    // Protocolo de autorização ("mdfeProc"/"MDFe", 3.00; chave em chDFe).
    TProcDFe procMDFe;
    TSignature signature;
};

} // namespace mdfe
