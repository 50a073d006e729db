/*
 * Holds one whole document as a tree of plain structs whose root is TCTe, filled by a producer and
 * read back by whoever writes, sends or prints it. No group computes, checks or synchronises
 * another, so totals, selectors and duplicated data agree only if the code filling the tree makes
 * them agree. Because groups held by value exist even when unused, presence has to be judged from
 * selector fields, empty strings, null dates, zero amounts or a list's item count. The same struct
 * types are reused in several branches, and each use is a separate object. The root cannot be
 * copied, so it is shared by reference or pointer.
 */
#pragma once
// Modelo em memória de um documento da família do CT-e: CT-e (57), CT-e OS
// (67), GTV-e (64) e CT-e simplificado (57 com tipos próprios). Só dados:
// cada campo tem o nome do elemento (ou atributo) do leiaute que o carrega.
//
// Posse: os grupos são membros por valor (existem sempre, o dono os cria e os
// libera); as listas (TDoxObjectList) são donas dos itens, criados só com New.
// Dinheiro, quantidades e alíquotas são Currency (4 casas); os grupos da
// reforma tributária e algumas razões são double. Datas: QDate para data,
// QDateTime para data e hora, QTime para hora do dia (nulos = sem valor).
// Nada aqui valida nem formata: isso é do emissor e dos alertas do escritor.
#include "fiscal/cte/pcteConversaoCTe.h"
#include "fiscal/cte/pcteProcCTe.h"
#include "fiscal/engine/DoxDFeConversao.h"
#include "fiscal/engine/DoxXmlBase.h"
#include "platform/Currency.h"
#include "platform/DoxObjectList.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

namespace cte {

// ---------------------------------------------------------------------------
// Identificação

struct TInfCTe {
    // The prefix is part of the value here, whereas the key TCTeConsulta holds is stored without
    // it. Comparing the two needs the prefix removed first.
    QString Id;        // atributo "Id": a chave com o prefixo do leiaute
    // Being a double, it loses the text form: 4.00 is held as 4 and must be formatted with two
    // decimals again when written as text. Values such as 2, 3 and 4 compare exactly, but one like
    // 1.04 has no exact binary form and should be compared with a tolerance.
    double versao = 0; // atributo "versao"
};

// Holds just the choice of who takes the service, with no party data. TToma4 also has a toma
// field, and TIde contains both structs, so setting one leaves the other at tmRemetente.
struct TToma03 {
    TpcteTomador toma = TpcteTomador::tmRemetente;
};

// Address with country but no phone; parties that have a phone keep it beside the address, not
// inside it. TEnderEmit is the reverse, with a phone and no country, so the two types are not
// interchangeable.
struct TEndereco {
    QString xLgr;
    QString nro;
    QString xCpl;
    QString xBairro;
    int cMun = 0;
    QString xMun;
    // A postal code loses its leading zeros as an integer: 01234567 is stored as 1234567. Text
    // output has to pad it back to eight digits. Zero is also the starting value, so it cannot be
    // told apart from a code that was never filled in.
    int CEP = 0;
    QString UF;
    int cPais = 0;
    QString xPais;
};

struct TEnderEmit {
    QString xLgr;
    QString nro;
    QString xCpl;
    QString xBairro;
    int cMun = 0;
    QString xMun;
    int CEP = 0;
    QString UF;
    QString fone;
};

struct TToma4 {
    TpcteTomador toma = TpcteTomador::tmRemetente;
    // One field serves both kinds of taxpayer id. Text keeps leading zeros and also the length,
    // which tells an 11-digit CPF from a 14-digit CNPJ; turning it into a number would lose both.
    QString CNPJCPF;
    QString IE;
    QString xNome;
    QString xFant;
    QString fone;
    TEndereco enderToma;
    QString email;
};

struct TinfPercursoCollectionItem {
    QString UFPer;
};
using TinfPercursoCollection = TDoxObjectList<TinfPercursoCollectionItem>;

struct TrefDFeCollectionItem {
    QString refDFeAnt;
};
using TrefDFeCollection = TDoxObjectList<TrefDFeCollectionItem>;

struct TgCompraGovReduzido {
    // The Nenhum value marks the group as not filled. Since gCompraGov in TIde is a value member,
    // a pointer test is impossible, and pRedutor at 0 alone could also be a real entry.
    TtpEnteGov tpEnteGov = TtpEnteGov::tcgNenhum;
    double pRedutor = 0;
    TtpOperGov tpOperGov = TtpOperGov::togNenhum;
    TrefDFeCollection refDFeAnt;
};

struct TIde {
    int cUF = 0;
    // As an integer this code drops leading zeros: 00001234 becomes 1234. It must be padded to
    // eight digits again when the 44-digit access key is assembled, or the key comes out short.
    int cCT = 0;
    int CFOP = 0;
    QString natOp;
    TpcteFormaPagamento forPag = TpcteFormaPagamento::fpPago;
    int mod = 0;
    int serie = 0;
    // A number of up to nine digits fits, since 999999999 is below the 32-bit limit of 2147483647.
    // Arithmetic on it has room, but in the access key it still takes nine digits with leading
    // zeros.
    int nCT = 0;
    QDateTime dhEmi;
    TDoxTipoImpressao tpImp = TDoxTipoImpressao::tiSemGeracao;
    // Changing the emission type does not touch dhCont or xJust below. A document moved into or
    // out of contingency needs the three updated together by the caller.
    TDoxTipoEmissao tpEmis = TDoxTipoEmissao::teNormal;
    int cDV = 0;
    // A new document starts in production, while the result fields of the service classes start in
    // homologation. Code that builds a document has to set this from the configuration, because
    // the sending services refuse a document whose environment differs.
    TDoxTipoAmbiente tpAmb = TDoxTipoAmbiente::taProducao;
    TpcteTipoCTe tpCTe = TpcteTipoCTe::tcNormal;
    TDoxProcessoEmissao procEmi = TDoxProcessoEmissao::peAplicativoContribuinte;
    QString verProc;
    TIndicador indGlobalizado = TIndicador::tiNao;
    QString refCTE;
    int cMunEnv = 0;
    QString xMunEnv;
    QString UFEnv;
    // Names the transport mode in use. It has to be consulted because the objects of all the modes
    // exist at the same time in TInfCTeNorm, and filling one of them does not change this value.
    TModal modal = TModal::mdRodoviario;
    TpcteTipoServico tpServ = TpcteTipoServico::tsNormal;
    int cMunIni = 0;
    QString xMunIni;
    QString UFIni;
    int cMunFim = 0;
    QString xMunFim;
    QString UFFim;
    TpcteRetira retira = TpcteRetira::rtSim;
    QString xDetRetira;
    // TToma has its own indIEToma, used with the root's toma member. The two are independent and
    // both start as inContribuinte, so filling one says nothing about the other.
    TindIEDest indIEToma = TindIEDest::inContribuinte;
    QDateTime dhSaidaOrig;
    QDateTime dhChegadaDest;
    TToma03 toma03;
    TToma4 toma4;
    TinfPercursoCollection infPercurso;
    // A null date-time means no contingency start was given. Test it with isNull or isValid
    // instead of comparing it with a made-up date.
    QDateTime dhCont;
    QString xJust;
    TgCompraGovReduzido gCompraGov;
};

// ---------------------------------------------------------------------------
// Dados complementares

struct TObsContCollectionItem {
    // Both ObsCont and ObsFisco in TCompl use this item type. Nothing in the item records which
    // list it belongs to, so that is known only from the list it was created in.
    QString xCampo; // atributo "xCampo"
    QString xTexto;
};
using TObsContCollection = TDoxObjectList<TObsContCollectionItem>;

struct TPassCollectionItem {
    QString xPass;
};
using TPassCollection = TDoxObjectList<TPassCollectionItem>;

struct TFluxo {
    QString xOrig;
    TPassCollection pass;
    QString xDest;
    QString xRota;
};

struct TSemData {
    TpcteTipoDataPeriodo tpPer = TpcteTipoDataPeriodo::tdSemData;
};
struct TComData {
    TpcteTipoDataPeriodo tpPer = TpcteTipoDataPeriodo::tdSemData;
    QDate dProg;
};
struct TNoPeriodo {
    TpcteTipoDataPeriodo tpPer = TpcteTipoDataPeriodo::tdSemData;
    QDate dIni;
    QDate dFim;
};
struct TSemHora {
    TpcteTipoHorarioIntervalo tpHor = TpcteTipoHorarioIntervalo::thSemHorario;
};
struct TComHora {
    TpcteTipoHorarioIntervalo tpHor = TpcteTipoHorarioIntervalo::thSemHorario;
    // Midnight is a real time: QTime(0, 0) is valid, while the default-built value is null. A test
    // for a missing hour must therefore use isNull, not a comparison with 00:00.
    QTime hProg;
};
struct TNoInter {
    TpcteTipoHorarioIntervalo tpHor = TpcteTipoHorarioIntervalo::thSemHorario;
    QTime hIni;
    QTime hFim;
};

struct TEntrega {
    // The three date groups below exist whatever this says, and each repeats the choice in its own
    // tpPer. Filling noPeriodo.dIni and dFim does not move TipoData away from tdSemData, so the
    // selector and the chosen group's tpPer must both be set.
    TpcteTipoDataPeriodo TipoData = TpcteTipoDataPeriodo::tdSemData;   // qual grupo de data vale
    // Works like TipoData, but for the hour groups and their tpHor. The two selectors are
    // independent, so a fixed date can be combined with an hour interval.
    TpcteTipoHorarioIntervalo TipoHora = TpcteTipoHorarioIntervalo::thSemHorario;
    TSemData semData;
    TComData comData;
    TNoPeriodo noPeriodo;
    TSemHora semHora;
    TComHora comHora;
    TNoInter noInter;
};

struct TCompl {
    QString xCaracAd;
    QString xCaracSer;
    QString xEmi;
    TFluxo fluxo;
    TEntrega Entrega;
    QString origCalc;
    QString destCalc;
    QString xObs;
    TObsContCollection ObsCont;
    TObsContCollection ObsFisco;
};

// ---------------------------------------------------------------------------
// Partes

struct TEmit {
    QString CNPJCPF;
    QString IE;
    QString IEST;
    QString xNome;
    QString xFant;
    TEnderEmit enderEmit;
    TCRT CRT = TCRT::crtNenhum;
    QString ISUFEmit;
};

// Full taker data kept at the root of the document, unlike TToma4, which sits inside TIde. Here
// the role (toma) and the state registration indicator travel with the party's data.
struct TToma {
    QString CNPJCPF;
    QString IE;
    QString xNome;
    QString xFant;
    QString fone;
    TEndereco enderToma;
    QString email;
    TpcteTomador toma = TpcteTomador::tmRemetente;
    TindIEDest indIEToma = TindIEDest::inContribuinte;
};

struct TRem {
    QString CNPJCPF;
    QString IE;
    QString xNome;
    QString xFant;
    QString fone;
    TEndereco enderReme;
    QString email;
};

struct TExped {
    QString CNPJCPF;
    QString IE;
    QString xNome;
    QString fone;
    TEndereco enderExped;
    QString email;
};

struct TReceb {
    QString CNPJCPF;
    QString IE;
    QString xNome;
    QString fone;
    TEndereco enderReceb;
    QString email;
};

struct TDest {
    QString CNPJCPF;
    QString IE;
    QString xNome;
    QString fone;
    QString ISUF;
    TEndereco enderDest;
    QString email;
};

// ---------------------------------------------------------------------------
// Valor da prestação e impostos

struct TCompCollectionItem {
    QString xNome;
    Currency vComp;
};
using TCompCollection = TDoxObjectList<TCompCollectionItem>;

struct TVPrest {
    // Not derived from Comp. Adding components of 100.00 and 25.50 leaves this at its earlier
    // value until the caller assigns 125.50, and removing one later needs the same care.
    Currency vTPrest;
    Currency vRec;
    TCompCollection Comp;
};

struct TCST00 {
    TCSTIcms CST = TCSTIcms::cstVazio;
    Currency vBC;
    Currency pICMS;
    Currency vICMS;
};

struct TCST20 {
    // Each tax group has its own CST besides TICMS.SituTrib. They are separate fields, so a change
    // of tax situation means setting the selector and the chosen group's code.
    TCSTIcms CST = TCSTIcms::cstVazio;
    Currency pRedBC;
    Currency vBC;
    Currency pICMS;
    Currency vICMS;
    // A double among Currency amounts. Currency keeps four decimals and this keeps more, so mixing
    // them in a sum or comparison needs explicit rounding first.
    double vICMSDeson = 0;
    QString cBenef;
};

// Isenta, não tributada e diferida (CST 40, 41 e 51).
struct TCST45 {
    // One struct serves three codes, so the group alone does not say whether the service is
    // exempt, untaxed or deferred. This field keeps that distinction.
    TCSTIcms CST = TCSTIcms::cstVazio;
    double vICMSDeson = 0;
    QString cBenef;
};

struct TCST60 {
    TCSTIcms CST = TCSTIcms::cstVazio;
    // The tax amounts of this group carry the STRet suffix and are different members from the vBC,
    // pICMS and vICMS of the other groups. Code that totals tax across groups has to read each
    // group by its own names.
    Currency vBCSTRet;
    Currency vICMSSTRet;
    Currency pICMSSTRet;
    Currency vCred;
    double vICMSDeson = 0;
    QString cBenef;
};

struct TCST90 {
    TCSTIcms CST = TCSTIcms::cstVazio;
    Currency pRedBC;
    Currency vBC;
    Currency pICMS;
    Currency vICMS;
    Currency vCred;
    double vICMSDeson = 0;
    QString cBenef;
};

struct TICMSOutraUF {
    TCSTIcms CST = TCSTIcms::cstVazio;
    Currency pRedBCOutraUF;
    Currency vBCOutraUF;
    Currency pICMSOutraUF;
    Currency vICMSOutraUF;
    double vICMSDeson = 0;
    QString cBenef;
};

struct TICMSSN {
    TCSTIcms CST = TCSTIcms::cstVazio;
    int indSN = 0;
};

struct TICMS {
    // Read this before touching a group below. All seven are always present and may still hold
    // amounts from an earlier choice, since switching the selector clears nothing.
    TCSTIcms SituTrib = TCSTIcms::cstVazio; // qual grupo vale
    TCST00 ICMS00;
    TCST20 ICMS20;
    TCST45 ICMS45;
    TCST60 ICMS60;
    TCST90 ICMS90;
    TICMSOutraUF ICMSOutraUF;
    TICMSSN ICMSSN;
};

// Amounts for the destination state, kept apart from TICMS. Having no selector of its own, the
// group can be recognised as unused only by its values being zero.
struct TICMSUFFim {
    Currency vBCUFFim;
    Currency pFCPUFFim;
    Currency pICMSUFFim;
    Currency pICMSInter;
    Currency pICMSInterPart;
    Currency vFCPUFFim;
    Currency vICMSUFFim;
    Currency vICMSUFIni;
};

struct TinfTribFed {
    Currency vPIS;
    Currency vCOFINS;
    Currency vIR;
    Currency vINSS;
    Currency vCSLL;
};

// Reforma tributária (IBS e CBS) do CT-e: classes próprias, valores double.
struct TgDif {
    // A percentage and an amount stored side by side with no calculation between them. The type is
    // reused by the state, municipal and CBS groups, each with its own instance, so a deferral set
    // in one does not reach the others.
    double pDif = 0;
    double vDif = 0;
};
struct TgDevTrib {
    double vDevTrib = 0;
    double pDevTrib = 0;
};
struct TgRed {
    double pRedAliq = 0;
    // The effective rate is stored, not calculated from pRedAliq. For a rate of 10 with a 60
    // percent reduction the caller must itself assign 4; changing the reduction later leaves the
    // old rate in place.
    double pAliqEfet = 0;
};
struct TgIBSUFValores {
    double pIBSUF = 0;
    TgDif gDif;
    TgDevTrib gDevTrib;
    TgRed gRed;
    double vIBSUF = 0;
};
struct TgIBSMunValores {
    double pIBSMun = 0;
    TgDif gDif;
    TgDevTrib gDevTrib;
    TgRed gRed;
    double vIBSMun = 0;
};
struct TgALCZFMCBS {
    QString nProcSuframa;
    // TgTribRegular has fields with this same name and the name vTribRegCBS. They are distinct
    // values in distinct groups, so copying or resetting one group must not be assumed to cover
    // the other.
    double pAliqEfetRegCBS = 0;
    TtpALCZFMCBS tpALCZFMCBS = TtpALCZFMCBS::tpALCZFMCBSnOpInd;
    double vTribRegCBS = 0;
};
struct TgCBSValores {
    double pCBS = 0;
    TgDif gDif;
    TgDevTrib gDevTrib;
    TgRed gRed;
    double vCBS = 0;
    TgALCZFMCBS gALCZFMCBS;
};
struct TgTribRegular {
    // Starts as cstNenhum, which separates an unused group from one whose rates and amounts are
    // really zero.
    TCSTIBSCBS CSTReg = TCSTIBSCBS::cstNenhum;
    QString cClassTribReg;
    double pAliqEfetRegIBSUF = 0;
    double vTribRegIBSUF = 0;
    double pAliqEfetRegIBSMun = 0;
    double vTribRegIBSMun = 0;
    double pAliqEfetRegCBS = 0;
    double vTribRegCBS = 0;
};
struct TgTribCompraGov {
    double pAliqIBSUF = 0;
    double vTribIBSUF = 0;
    double pAliqIBSMun = 0;
    double vTribIBSMun = 0;
    double pAliqCBS = 0;
    double vTribCBS = 0;
};
struct TgIBSCBS {
    double vBC = 0;
    // Stored on its own, not summed from gIBSUF.vIBSUF and gIBSMun.vIBSMun. As doubles, 0.1 and
    // 0.2 add up to slightly more than 0.3, so round the sum before assigning it here or comparing
    // it.
    double vIBS = 0;
    TgIBSUFValores gIBSUF;
    TgIBSMunValores gIBSMun;
    TgCBSValores gCBS;
    TgTribRegular gTribRegular;
    TgTribCompraGov gTribCompraGov;
};
struct TgEstornoCred {
    double vIBSEstCred = 0;
    double vCBSEstCred = 0;
};
struct TIBSCBS {
    TCSTIBSCBS CST = TCSTIBSCBS::cstNenhum;
    QString cClassTrib;
    TIndicadorEx indDoacao = TIndicadorEx::tieNenhum;
    TgIBSCBS gIBSCBS;
    TgEstornoCred gEstornoCred;
};

struct TImp {
    TICMS ICMS;
    Currency vTotTrib;
    QString infAdFisco;
    TICMSUFFim ICMSUFFim;
    TinfTribFed infTribFed;
    TIBSCBS IBSCBS;
    // A double, while vTotTrib in the same group is Currency. It does not follow changes in the
    // prestation value or in the taxes, so it has to be assigned after those are final.
    double vTotDFe = 0;
};

// ---------------------------------------------------------------------------
// Conteúdo do CT-e normal: carga e documentos

struct TInfQCollectionItem {
    // Since the number is taken from the position in the enum, inserting or reordering values in
    // TUnidMed would silently change what is written. An ordinal of 1 stands for code 01.
    TUnidMed cUnid = TUnidMed::uM3; // o ordinal é o código de dois dígitos
    QString tpMed;
    // Four decimals are kept: 1234.5678 fits whole, while a fifth decimal has no place to be
    // stored.
    Currency qCarga;
};
using TInfQCollection = TDoxObjectList<TInfQCollectionItem>;

struct TInfCarga {
    Currency vCarga;
    QString proPred;
    QString xOutCat;
    TInfQCollection infQ;
    Currency vCargaAverb;
};

struct TLacreCollectionItem {
    QString nLacre;
};
using TLacreCollection = TDoxObjectList<TLacreCollectionItem>;

struct TinfUnidCargaCollectionItem {
    TUnidCarga tpUnidCarga = TUnidCarga::ucContainer;
    QString idUnidCarga;
    TLacreCollection lacUnidCarga;
    double qtdRat = 0;
};
using TinfUnidCargaCollection = TDoxObjectList<TinfUnidCargaCollectionItem>;

// Transport units contain cargo units, and both levels have their own seals and prorated quantity.
// No total is carried from the inner list to qtdRat here.
struct TinfUnidTranspCollectionItem {
    TUnidTransp tpUnidTransp = TUnidTransp::utRodoTracao;
    QString idUnidTransp;
    TLacreCollection lacUnidTransp;
    TinfUnidCargaCollection infUnidCarga;
    double qtdRat = 0;
};
using TinfUnidTranspCollection = TDoxObjectList<TinfUnidTranspCollectionItem>;

struct TInfNFCollectionItem {
    QString nRoma;
    QString nPed;
    // The starting value is a real document model, not a neutral one. A forgotten assignment
    // therefore looks the same as a deliberate choice, and the code creating the item should
    // always set it.
    TpcteModeloNF mod = TpcteModeloNF::moNF011AAvulsa;
    QString serie;
    QString nDoc;
    QDate dEmi;
    Currency vBC;
    Currency vICMS;
    Currency vBCST;
    Currency vST;
    Currency vProd;
    Currency vNF;
    int nCFOP = 0;
    Currency nPeso;
    QString PIN;
    QDate dPrev;
    TinfUnidTranspCollection infUnidTransp;
    // Cargo units can hang directly from the document or under one of its transport units. Code
    // that visits all of them has to walk this list and also the infUnidCarga of each item in
    // infUnidTransp.
    TinfUnidCargaCollection infUnidCarga;
};
using TInfNFCollection = TDoxObjectList<TInfNFCollectionItem>;

struct TInfNFeCollectionItem {
    QString chave;
    QString PIN;
    QDate dPrev;
    TinfUnidTranspCollection infUnidTransp;
    TinfUnidCargaCollection infUnidCarga;
};
using TInfNFeCollection = TDoxObjectList<TInfNFeCollectionItem>;

struct TInfOutrosCollectionItem {
    TpcteTipoDocumento tpDoc = TpcteTipoDocumento::tdDeclaracao;
    QString descOutros;
    QString nDoc;
    QDate dEmi;
    Currency vDocFisc;
    QDate dPrev;
    TinfUnidTranspCollection infUnidTransp;
    TinfUnidCargaCollection infUnidCarga;
};
using TInfOutrosCollection = TDoxObjectList<TInfOutrosCollectionItem>;

struct TInfDCeCollectionItem {
    QString chave;
};
using TInfDCeCollection = TDoxObjectList<TInfDCeCollectionItem>;

// The four kinds of document live in separate lists, and nothing stops more than one from being
// filled. Code that counts or clears the documents must go through all four.
struct TInfDoc {
    TInfNFCollection infNF;
    TInfNFeCollection infNFe;
    TInfOutrosCollection infOutros;
    TInfDCeCollection infDCe;
};

struct TIdDocAntPapCollectionItem {
    TpcteTipoDocumentoAnterior tpDoc = TpcteTipoDocumentoAnterior::daCTRC;
    QString serie;
    QString subser;
    QString nDoc;
    QDate dEmi;
};
using TIdDocAntPapCollection = TDoxObjectList<TIdDocAntPapCollectionItem>;

struct TIdDocAntEleCollectionItem {
    // The two key fields are not linked: filling one leaves the other empty. A reader that
    // supports old and new layouts has to choose by version instead of always taking the same
    // field.
    QString chave; // leiautes antes da 3.00
    QString chCTe; // a partir da 3.00
};
using TIdDocAntEleCollection = TDoxObjectList<TIdDocAntEleCollectionItem>;

struct TIdDocAntCollectionItem {
    TIdDocAntPapCollection idDocAntPap;
    TIdDocAntEleCollection idDocAntEle;
};
using TIdDocAntCollection = TDoxObjectList<TIdDocAntCollectionItem>;

// Documents are three levels down: issuer, then a group in idDocAnt, then its paper or electronic
// list. An issuer with no idDocAnt item has nowhere to store a document, so the group must be
// created with New first.
struct TEmiDocAntCollectionItem {
    QString CNPJCPF;
    QString IE;
    QString UF;
    QString xNome;
    TIdDocAntCollection idDocAnt;
};
using TEmiDocAntCollection = TDoxObjectList<TEmiDocAntCollectionItem>;

struct TDocAnt {
    TEmiDocAntCollection emiDocAnt;
};

struct TSegCollectionItem {
    TpcteRspSeg respSeg = TpcteRspSeg::rsRemetente;
    QString xSeg;
    QString nApol;
    QString nAver;
    Currency vCarga;
};
using TSegCollection = TDoxObjectList<TSegCollectionItem>;

// ---------------------------------------------------------------------------
// Modais

struct TEmiOCC {
    QString CNPJ;
    QString cInt;
    QString IE;
    QString UF;
    QString fone;
};

struct TOccCollectionItem {
    QString serie;
    int nOcc = 0;
    QDate dEmi;
    TEmiOCC emiOcc;
};
using TOccCollection = TDoxObjectList<TOccCollectionItem>;

struct TValePedCollectionItem {
    QString CNPJForn;
    QString nCompra;
    QString CNPJPg;
    Currency vValePed;
};
using TValePedCollection = TDoxObjectList<TValePedCollectionItem>;

struct TProp {
    QString CNPJCPF;
    QString RNTRC;
    QString xNome;
    QString IE;
    QString UF;
    TtpProp tpProp = TtpProp::tpTACAgregado;
};

struct TVeicCollectionItem {
    QString cInt;
    QString RENAVAM;
    QString placa;
    int tara = 0;
    int capKG = 0;
    int capM3 = 0;
    // Ownership of the vehicle, of a different enum type from prop.tpProp, which classifies the
    // owner. Changing this does not clear prop, so owner data may remain from an earlier value.
    TpcteTipoPropriedade tpProp = TpcteTipoPropriedade::tpProprio;
    TpcteTipoVeiculo tpVeic = TpcteTipoVeiculo::tvTracao;
    TTipoRodado tpRod = TTipoRodado::trNaoAplicavel;
    TTipoCarroceria tpCar = TTipoCarroceria::tcNaoAplicavel;
    QString UF;
    TProp prop;
};
using TVeicCollection = TDoxObjectList<TVeicCollectionItem>;

struct TMotoCollectionItem {
    QString xNome;
    QString CPF;
};
using TMotoCollection = TDoxObjectList<TMotoCollectionItem>;

struct TRodo {
    QString RNTRC;
    QDate dPrev;
    TpcteLotacao lota = TpcteLotacao::ltNao;
    QString CIOT;
    TOccCollection occ;
    TValePedCollection valePed;
    TVeicCollection veic;
    // The seal list type is shared with cargo units, transport units and containers, but these
    // seals belong to the road mode as a whole.
    TLacreCollection lacRodo;
    TMotoCollection moto;
};

struct TPropOS {
    QString CNPJCPF;
    QString TAF;
    QString NroRegEstadual;
    QString xNome;
    QString IE;
    QString UF;
    TtpProp tpProp = TtpProp::tpTACAgregado;
};

struct TVeicOS {
    QString placa;
    QString RENAVAM;
    QString UF;
    TPropOS prop;
};

struct TinfFretamento {
    TtpFretamento tpFretamento = TtpFretamento::tfNenhum;
    QDateTime dhViagem;
};

struct TRodoOS {
    QString NroRegEstadual;
    QString TAF;
    TVeicOS veic;
    TinfFretamento infFretamento;
};

struct TTarifa {
    QString CL;
    QString cTar;
    Currency vTar;
};

struct TpInfManuCollectionItem {
    TpInfManu cInfManu = TpInfManu::imCEEAV;
};
using TpInfManuCollection = TDoxObjectList<TpInfManuCollectionItem>;

struct TNatCarga {
    QString xDime;
    TpInfManuCollection cInfManu;
    QString cIMP;
};

struct TPeriCollectionItem {
    QString nONU;
    QString xNomeAE;
    QString xClaRisco;
    QString grEmb;
    QString qTotProd;
    QString qVolTipo;
    QString pontoFulgor;
    QString qTotEmb;
    TpUniMed uniAP = TpUniMed::umKG;
};
using TPeriCollection = TDoxObjectList<TPeriCollectionItem>;

struct TAereo {
    int nMinu = 0;
    QString nOCA;
    QDate dPrevAereo;
    QString xLAgEmi;
    QString IdT;
    TTarifa tarifa;
    TNatCarga natCarga;
    // A list separate from TInfCTeNorm.peri, although the item type is the same. Items added to
    // one are not seen in the other.
    TPeriCollection peri;
};

struct TBalsaCollectionItem {
    QString xBalsa;
};
using TBalsaCollection = TDoxObjectList<TBalsaCollectionItem>;

struct TInfNFAquavCollectionItem {
    QString serie;
    QString nDoc;
    double unidRat = 0;
};
using TInfNFAquavCollection = TDoxObjectList<TInfNFAquavCollectionItem>;

struct TInfNFeAquavCollectionItem {
    QString chave;
    double unidRat = 0;
};
using TInfNFeAquavCollection = TDoxObjectList<TInfNFeAquavCollectionItem>;

struct TInfDocAquav {
    TInfNFAquavCollection infNF;
    TInfNFeAquavCollection infNFe;
};

struct TdetContCollectionItem {
    QString nCont;
    // Seals and documents belong to this container alone; its document lists use the Aquav item
    // types, which carry just the identification and a prorated share.
    TLacreCollection lacre;
    TInfDocAquav infDoc;
};
using TdetContCollection = TDoxObjectList<TdetContCollectionItem>;

struct TAquav {
    Currency vPrest;
    Currency vAFRMM;
    QString nBooking;
    QString nCtrl;
    QString xNavio;
    TBalsaCollection balsa;
    QString nViag;
    TpcteDirecao direc = TpcteDirecao::drNorte;
    QString prtEmb;
    QString prtTrans;
    QString prtDest;
    TTipoNavegacao tpNav = TTipoNavegacao::tnInterior;
    QString irin;
    TdetContCollection detCont;
};

struct TTrafMut {
    QString respFat;
    TpcteTrafegoMutuo ferrEmi = TpcteTrafegoMutuo::tmOrigem;
    // Freight of the mutual traffic group, distinct from vFrete in TFerrov. Neither is copied to
    // the other.
    Currency vFrete;
    QString chCTeFerroOrigem;
};

struct TEnderFerro {
    QString xLgr;
    QString nro;
    QString xCpl;
    QString xBairro;
    int cMun = 0;
    QString xMun;
    int CEP = 0;
    QString UF;
};

struct TFerroEnvCollectionItem {
    QString xNome;
    QString IE;
    QString CNPJ;
    QString cInt;
    TEnderFerro enderFerro;
};
using TFerroEnvCollection = TDoxObjectList<TFerroEnvCollectionItem>;

// Lista de vagões dos leiautes antigos: não tem item nem New neste sistema,
// fica sempre vazia.
struct TDetVagCollectionItem {};
// Stands where the other groups have a TDoxObjectList, so code that loops up to Count() compiles
// and simply makes no passes. It has no New, so an attempt to add an item fails at compile time.
class TDetVagCollection {
public:
    int Count() const { return 0; }
    void Clear() {}
    // Sempre fora dos limites: a lista não tem itens.
    const TDetVagCollectionItem& GetItem(int indice) const { return m_vazia.Items(indice); }

private:
    // Kept only so that GetItem can delegate to Items on a list that never receives an item. An
    // index of 0 is already invalid, and the outcome is the one any empty TDoxObjectList gives.
    TDoxObjectList<TDetVagCollectionItem> m_vazia;
};

struct TFerrov {
    TpcteTipoTrafego tpTraf = TpcteTipoTrafego::ttProprio;
    TTrafMut trafMut;
    QString fluxo;
    QString idTrem;
    Currency vFrete;
    TFerroEnvCollection ferroEnv;
    TDetVagCollection detVag;
};

struct TDuto {
    Currency vTar;
    QDate dIni;
    QDate dFim;
    TclassDuto classDuto = TclassDuto::tcdNenhum;
    TtpContratacao tpContratacao = TtpContratacao::tcNenhum;
    QString codPontoEntrada;
    QString codPontoSaida;
    QString nContrato;
};

struct TMultimodal {
    QString COTM;
    TpcnindNegociavel indNegociavel = TpcnindNegociavel::inNaoNegociavel;
    QString xSeg;
    QString CNPJ;
    QString nApol;
    QString nAver;
};

// ---------------------------------------------------------------------------
// Cobrança, substituição e demais grupos do conteúdo normal

struct TVeicNovosCollectionItem {
    QString chassi;
    QString cCor;
    QString xCor;
    QString cMod;
    Currency vUnit;
    Currency vFrete;
};
using TVeicNovosCollection = TDoxObjectList<TVeicNovosCollectionItem>;

struct TFat {
    QString nFat;
    Currency vOrig;
    Currency vDesc;
    // Not calculated: with vOrig 1000.00 and vDesc 50.00, the caller must assign 950.00. The
    // instalments in TCobr.dup are not checked against it either.
    Currency vLiq;
};

struct TDupCollectionItem {
    QString nDup;
    QDate dVenc;
    Currency vDup;
};
using TDupCollection = TDoxObjectList<TDupCollectionItem>;

struct TCobr {
    TFat fat;
    TDupCollection dup;
};

struct TRefNF {
    QString CNPJCPF;
    QString mod;
    // Integer here, while other document groups keep the series as text. A series 001 becomes 1,
    // so comparing it with a text series needs both sides brought to the same form.
    int serie = 0;
    int subserie = 0;
    int nro = 0;
    Currency valor;
    QDate dEmi;
};

struct TTomaICMS {
    QString refNFe;
    TRefNF refNF;
    QString refCte;
};

struct TTomaNaoICMS {
    QString refCteAnu;
};

struct TInfCteSub {
    // The spelling is chCte here and in TInfCteAnu, but chCTe in several other structs. C++
    // distinguishes case, so the exact form for each type matters when code is moved between them.
    QString chCte;
    QString refCteAnu;
    // The branches for a taker with and without ICMS both exist at once and there is no selector.
    // Which one applies has to be read from the fields that are filled, so clear the other when
    // switching.
    TTomaICMS tomaICMS;
    TTomaNaoICMS tomaNaoICMS;
    TIndicador indAlteraToma = TIndicador::tiNao;
};

struct TInfGlobalizado {
    QString xObs;
};

struct TInfCTeMultimodalCollectionItem {
    QString chCTeMultimodal;
};
using TInfCTeMultimodalCollection = TDoxObjectList<TInfCTeMultimodalCollectionItem>;

struct TInfServVinc {
    TInfCTeMultimodalCollection infCTeMultimodal;
};

struct TInfServico {
    QString xDescServ;
    Currency qCarga;
};

struct TinfDocRefCollectionItem {
    QString nDoc;
    QString serie;
    QString subserie;
    QDate dEmi;
    Currency vDoc;
    QString chBPe;
};
using TinfDocRefCollection = TDoxObjectList<TinfDocRefCollectionItem>;

struct TinfGTVeCompCollectionItem {
    TtpComp tpComp = TtpComp::tcCustodia;
    Currency vComp;
    QString xComp;
};
using TinfGTVeCompCollection = TDoxObjectList<TinfGTVeCompCollectionItem>;

struct TinfGTVeCollectionItem {
    QString chCTe;
    TinfGTVeCompCollection Comp;
};
using TinfGTVeCollection = TDoxObjectList<TinfGTVeCollectionItem>;

// Gathers the content of a normal document, with every transport mode side by side. An idle mode
// still occupies its member and should be ignored by consulting ide.modal, not by looking for a
// missing object.
struct TInfCTeNorm {
    TInfCarga infCarga;
    TInfDoc infDoc;
    TDocAnt docAnt;
    TSegCollection seg;
    TRodo rodo;
    TRodoOS rodoOS;
    TAereo aereo;
    TAquav aquav;
    TFerrov ferrov;
    TDuto duto;
    TMultimodal multimodal;
    TPeriCollection peri;
    TVeicNovosCollection veicNovos;
    TCobr cobr;
    TInfCteSub infCteSub;
    TInfGlobalizado infGlobalizado;
    TInfServVinc infServVinc;
    TInfServico infServico;
    TinfDocRefCollection infDocRef;
    QString refCTeCanc;
    TinfGTVeCollection infGTVe;
};

// ---------------------------------------------------------------------------
// GTV-e

struct TinfEspecieCollectionItem {
    TEspecie tpEspecie = TEspecie::teNumerario;
    // Money held as double, unlike most amounts in the model. Round when moving it into a Currency
    // total.
    double vEspecie = 0;
    TtpNumerario tpNumerario = TtpNumerario::tnNacional;
    QString xMoedaEstr;
};
using TinfEspecieCollection = TDoxObjectList<TinfEspecieCollectionItem>;

struct TinfVeiculoCollectionItem {
    QString placa;
    QString UF;
    QString RNTRC;
};
using TinfVeiculoCollection = TDoxObjectList<TinfVeiculoCollectionItem>;

struct TdetGTV {
    double qCarga = 0;
    TinfEspecieCollection infEspecie;
    TinfVeiculoCollection infVeiculo;
};

// ---------------------------------------------------------------------------
// CT-e simplificado

struct TinfNFeTranspParcialCollectionItem {
    QString chNFe;
};
using TinfNFeTranspParcialCollection = TDoxObjectList<TinfNFeTranspParcialCollectionItem>;

struct TinfDocAntCollectionItem {
    QString chCTe;
    TtpPrest tpPrest = TtpPrest::tpTotal;
    TinfNFeTranspParcialCollection infNFeTranspParcial;
};
using TinfDocAntCollection = TDoxObjectList<TinfDocAntCollectionItem>;

struct TdetCollectionItem {
    int cMunIni = 0;
    QString xMunIni;
    int cMunFim = 0;
    QString xMunFim;
    // Value of this stretch only. The root's total.vTPrest is a separate field, so for stretches
    // of 80.00 and 45.00 the caller must put 125.00 there.
    Currency vPrest;
    Currency vRec;
    TCompCollection Comp;
    TInfNFeCollection infNFe;
    TinfDocAntCollection infDocAnt;
};
using TdetCollection = TDoxObjectList<TdetCollectionItem>;

// Modais do CT-e simplificado: objetos próprios, separados dos do infCTeNorm.
struct TinfModal {
    // Uses the same types as TInfCTeNorm but other instances. Code handling road data must pick
    // infModal.rodo or infCTeNorm.rodo by document type, since data put in one never appears in
    // the other.
    TRodo rodo;
    TAereo aereo;
    TAquav aquav;
};

struct Ttotal {
    Currency vTPrest;
    Currency vTRec;
};

// ---------------------------------------------------------------------------
// Pagamentos vinculados, referências e grupos finais

struct TpgtoCollectionItem {
    QString tpMeioPgto;
    QString CNPJReceb;
    QString CNPJBasePSP;
    int nPag = 0;         // atributo de "pgto"
    QString idTransacao;  // atributo de "pgto"
};
using TpgtoCollection = TDoxObjectList<TpgtoCollectionItem>;

struct TpgtoVinc {
    TpgtoCollection pgto;
};

struct TInfCteComp {
    QString chCTe;
};
using TInfCteCompCollectionItem = TInfCteComp;
using TInfCteCompCollection = TDoxObjectList<TInfCteCompCollectionItem>;

struct TInfCteAnu {
    QString chCte;
    QDate dEmi;
};

struct TautXMLCollectionItem {
    QString CNPJCPF;
};
using TautXMLCollection = TDoxObjectList<TautXMLCollectionItem>;

struct TinfRespTec {
    QString CNPJ;
    QString xContato;
    QString email;
    QString fone;
    // As an integer the identifier loses leading zeros, so 001 is held as 1 and must be padded
    // when written.
    int idCSRT = 0;
    QString hashCSRT;
};

struct TinfCTeSupl {
    QString qrCodCTe; // a URL, sem marcas de CDATA
};

// ---------------------------------------------------------------------------
// O documento

class TCTe {
public:
    // Needed because declaring the copy constructor below, even as deleted, suppresses the
    // implicit default constructor.
    TCTe() = default;
    // Deleting the copy also leaves the class without implicit moves. It cannot be passed by value
    // or stored by value in a container that relocates its elements.
    TCTe(const TCTe&) = delete;
    // With assignment gone, a document cannot be reset by assigning a fresh one over it. Starting
    // over means building a new object, which also guarantees that no group keeps old data.
    TCTe& operator=(const TCTe&) = delete;

    TInfCTe infCTe;
    TIde ide;
    TCompl Compl;       // "compl" e "emit" são palavras reservadas do C++ e do Qt
    TEmit Emit;
    TToma toma;         // tomador do CT-e OS e do CT-e simplificado
    TRem rem;
    TExped exped;
    TReceb receb;
    TDest dest;
    TVPrest vPrest;
    TImp imp;
    TInfCTeNorm infCTeNorm;
    // An object apart from the items of infCteCompLista, not a reference to the first one.
    // Changing the list does not update it, so code that fills the list has to set this as well.
    TInfCteComp infCteComp;                 // o primeiro CT-e complementado
    TInfCteCompCollection infCteCompLista;  // todos os complementados
    TInfCteAnu infCteAnu;
    TautXMLCollection autXML;
    TinfRespTec infRespTec;
    TinfCTeSupl infCTeSupl;
    TEnderEmit origem;   // GTV-e
    TEnderEmit destino;  // GTV-e
    TdetGTV detGTV;
    TProcCTe procCTe;
    TSignature signature;
    // CT-e simplificado
    TInfCarga infCarga;
    // Each stretch carries its own values, components and documents, so totals and document
    // searches must go through the items and not through infCTeNorm.
    TdetCollection det;
    TinfModal infModal;
    TCobr cobr;
    // The same type as infCTeNorm.infCteSub but a separate object, as cobr and infCarga are too.
    // Shared routines should receive the group by reference instead of reaching for a fixed path.
    TInfCteSub infCteSub;
    Ttotal total;
    TpgtoVinc pgtoVinc;
};

} // namespace cte
