/*
 * Holds the tax reform figures as a tree of plain values, with no method that computes or checks
 * them. TIBSCBS heads the item side, splitting into the ordinary branch (TgIBSCBS) and the
 * single-phase one (TgIBSCBSMono); TgIS stands beside it, and TIBSCBSTot and TISTot hold the
 * totals. Whoever fills a group must keep rates, amounts and totals consistent.
 */
#pragma once
// Grupos da reforma tributária (IBS, CBS e IS) pendurados no modelo da NF-e:
// identificação (compras governamentais, pagamento antecipado), item
// (IBSCBS, IS, documento referenciado) e totais. Só dados: cada grupo cria os
// seus subgrupos (membros por valor, sempre presentes) e as listas são donas
// dos itens. Valores, bases, alíquotas e quantidades são double.
#include "fiscal/engine/DoxDFeConversao.h"
#include "platform/DoxObjectList.h"

#include <QDate>
#include <QString>

// ---------------------------------------------------------------------------
// Grupo IBSCBS do item

class TgDif {
public:
    // Zero is also the starting value, so a group nobody filled looks the same as one filled with
    // zeros.
    double pDif = 0;
    double vDif = 0;
};

// The amount comes before the percentage here, the reverse of TgDif, which matters to any
// positional initialisation.
class TgDevTrib {
public:
    double vDevTrib = 0;
    double pDevTrib = 0;
};

class TgRed {
public:
    double pRedAliq = 0;
    double pAliqEfet = 0;
};

class TgIBSUFValores {
public:
    double pIBSUF = 0;
    TgDif gDif;
    TgDevTrib gDevTrib;
    TgRed gRed;
    double vIBSUF = 0;
};

// Same layout as TgIBSUFValores but a separate type, with its own gDif, gDevTrib and gRed;
// changing one side leaves the other alone.
class TgIBSMunValores {
public:
    double pIBSMun = 0;
    TgDif gDif;
    TgDevTrib gDevTrib;
    TgRed gRed;
    double vIBSMun = 0;
};

class TgALCZFMCBS {
public:
    QString nProcSuframa;
    double pAliqEfetRegCBS = 0;
    TtpALCZFMCBS tpALCZFMCBS = TtpALCZFMCBS::tpALCZFMCBSnOpInd;
    double vTribRegCBS = 0;
};

class TgCBSValores {
public:
    double pCBS = 0;
    TgDif gDif;
    TgDevTrib gDevTrib;
    TgRed gRed;
    double vCBS = 0;
    TgALCZFMCBS gALCZFMCBS;
};

// Three rate and amount pairs, for IBSUF, IBSMun and CBS; TgTribCompraGov repeats them without the
// CST and classification.
class TgTribRegular {
public:
    TCSTIBSCBS CSTReg = TCSTIBSCBS::cstNenhum;
    QString cClassTribReg;
    double pAliqEfetRegIBSUF = 0;
    double vTribRegIBSUF = 0;
    double pAliqEfetRegIBSMun = 0;
    double vTribRegIBSMun = 0;
    double pAliqEfetRegCBS = 0;
    double vTribRegCBS = 0;
};

class TgTribCompraGov {
public:
    double pAliqIBSUF = 0;
    double vTribIBSUF = 0;
    double pAliqIBSMun = 0;
    double vTribIBSMun = 0;
    double pAliqCBS = 0;
    double vTribCBS = 0;
};

class TgIBSCBS {
public:
    double vBC = 0;
    // Stored, not derived: gIBSUF.vIBSUF = 10 and gIBSMun.vIBSMun = 5 leave vIBS at 0 until it is
    // set. The CBS amount has no field at this level; it is in gCBS.vCBS.
    double vIBS = 0;
    TgIBSUFValores gIBSUF;
    TgIBSMunValores gIBSMun;
    TgCBSValores gCBS;
    TgTribRegular gTribRegular;
    TgTribCompraGov gTribCompraGov;
};

class TgTransfCred {
public:
    double vCBS = 0;
    double vIBS = 0;
};

class TgAjusteCompet {
public:
    QDate competApur;  // só ano e mês contam
    double vCBS = 0;
    double vIBS = 0;
};

// Serve ao grupo do item e ao dos totais.
class TgEstornoCred {
public:
    double vIBSEstCred = 0;
    double vCBSEstCred = 0;
};

// One type for both taxes; TgCredPresOper holds one for IBS and one for CBS under a single base
// and code.
class TgIBSCBSCredPres {
public:
    double pCredPres = 0;
    double vCredPres = 0;
    double vCredPresCondSus = 0;
};

class TgCredPresOper {
public:
    double vBCCredPres = 0;
    TcCredPres cCredPres = TcCredPres::cpNenhum;
    TgIBSCBSCredPres gIBSCredPres;
    TgIBSCBSCredPres gCBSCredPres;
};

class TCredPresIBSZFM {
public:
    // A default QDate is null, so isValid() tells whether a period was set.
    QDate competApur;
    TTpCredPresIBSZFM tpCredPresIBSZFM = TTpCredPresIBSZFM::tcpNenhum;
    double vCredPresIBSZFM = 0;
};

// --- Monofasia

class TgMonoPadraoIBSQtde {
public:
    double qBCMono = 0;
    double adRemIBS = 0;
    double vIBSMono = 0;
};

class TgMonoRetenIBSQtde {
public:
    double qBCMonoReten = 0;
    double adRemIBSReten = 0;
    double vIBSMonoReten = 0;
};

// Shared by the ad rem and ad valorem groups, so the quantity fields exist in both.
class TgMonoRetIBS {
public:
    double vIBSMonoRet = 0;
    double qBCMonoRet = 0;   // quantidade retida anteriormente (grupo ad rem)
    double adRemIBSRet = 0;  // alíquota ad rem do IBS retido anteriormente
};

class TgpBioDiferencaIBS {
public:
    double qBCBioComb = 0;
    double vIBSDiferenca = 0;
};

// UF and municipal parts are kept apart beside vIBSMono; the retention and CBS groups by rate have
// a single rate and amount.
class TgMonoPadraoIBSAliq {
public:
    double vBCMono = 0;
    double pAliqMonoUF = 0;
    double vIBSMonoUF = 0;
    double pAliqMonoMun = 0;
    double vIBSMonoMun = 0;
    double vIBSMono = 0;
};

class TgMonoRetenIBSAliq {
public:
    double vBCMonoReten = 0;
    double pAliqMonoReten = 0;
    double vIBSMonoReten = 0;
};

class TgMonoPadraoCBSQtde {
public:
    double qBCMono = 0;
    double adRemCBS = 0;
    double vCBSMono = 0;
};

class TgMonoRetenCBSQtde {
public:
    double qBCMonoReten = 0;
    double adRemCBSReten = 0;
    double vCBSMonoReten = 0;
};

class TgMonoRetCBS {
public:
    double vCBSMonoRet = 0;
    double qBCMonoRet = 0;
    double adRemCBSRet = 0;  // alíquota ad rem da CBS retida anteriormente
};

// Diferimento da tributação monofásica.
class TgMonoDif {
public:
    double pDifIBS = 0;
    double vIBSMonoDif = 0;
    double pDifCBS = 0;
    double vCBSMonoDif = 0;
};

class TgpBioDiferencaCBS {
public:
    double qBCBioComb = 0;
    double vCBSDiferenca = 0;
};

class TgMonoPadraoCBSAliq {
public:
    double vBCMono = 0;
    double pAliqMonoCBS = 0;
    double vCBSMono = 0;
};

class TgMonoRetenCBSAliq {
public:
    double vBCMonoReten = 0;
    double pAliqMonoReten = 0;
    double vCBSMonoReten = 0;
};

class TgIBSMonoAdRem {
public:
    TgMonoPadraoIBSQtde gMonoPadrao;
    TgMonoRetenIBSQtde gMonoReten;
    TgMonoRetIBS gMonoRet;
    TgpBioDiferencaIBS gpBioDiferenca;
};

// Member names match TgIBSMonoAdRem, but gMonoPadrao and gMonoReten have other types, based on a
// value (vBCMono) instead of a quantity (qBCMono).
class TgIBSMonoAdValorem {
public:
    TgMonoPadraoIBSAliq gMonoPadrao;
    TgMonoRetenIBSAliq gMonoReten;
    TgMonoRetIBS gMonoRet;
    TgpBioDiferencaIBS gpBioDiferenca;
};

class TgCBSMonoAdRem {
public:
    TgMonoPadraoCBSQtde gMonoPadrao;
    TgMonoRetenCBSQtde gMonoReten;
    TgMonoRetCBS gMonoRet;
    TgpBioDiferencaCBS gpBioDiferenca;
};

class TgCBSMonoAdValorem {
public:
    TgMonoPadraoCBSAliq gMonoPadrao;
    TgMonoRetenCBSAliq gMonoReten;
    TgMonoRetCBS gMonoRet;
    TgpBioDiferencaCBS gpBioDiferenca;
};

// The four variants exist side by side with no field saying which applies, so a reader has to look
// at their values.
class TgIBSCBSMono {
public:
    TgIBSMonoAdRem gIBSMonoAdRem;
    TgIBSMonoAdValorem gIBSMonoAdValorem;
    TgCBSMonoAdRem gCBSMonoAdRem;
    TgCBSMonoAdValorem gCBSMonoAdValorem;
    TgMonoDif gMonoDif;
    double vTotIBSMonoItem = 0;
    double vTotCBSMonoItem = 0;
};

// All members are held by value down to the leaves, so copying a TIBSCBS copies the whole tree and
// a change in one copy does not reach the other.
class TIBSCBS {
public:
    TCSTIBSCBS CST = TCSTIBSCBS::cstNenhum;
    QString cClassTrib;
    TIndicadorEx indDoacao = TIndicadorEx::tieNenhum;
    TgIBSCBS gIBSCBS;
    TgIBSCBSMono gIBSCBSMono;
    TgTransfCred gTransfCred;
    TgAjusteCompet gAjusteCompet;
    TgEstornoCred gEstornoCred;
    TgCredPresOper gCredPresOper;
    TCredPresIBSZFM gCredPresIBSZFM;
};

// ---------------------------------------------------------------------------
// Imposto seletivo do item, totais

class TgIS {
public:
    QString CSTIS;  // o código como é escrito e lido
    QString cClassTribIS;
    double vBCIS = 0;
    // The percentage and the specific rate (adRemIS) have separate fields, both starting at 0;
    // nothing here prevents filling both.
    double pIS = 0;
    double adRemIS = 0;  // alíquota específica (escrita como pISEspec)
    QString uTrib;
    double qTrib = 0;
    double vIS = 0;
};

class TISTot {
public:
    double vIS = 0;
};

class TgIBSUFTot {
public:
    double vDif = 0;
    double vDevTrib = 0;
    double vIBSUF = 0;
};

class TgIBSMunTot {
public:
    double vDif = 0;
    double vDevTrib = 0;
    double vIBSMun = 0;
};

class TgIBS {
public:
    TgIBSUFTot gIBSUF;
    TgIBSMunTot gIBSMun;
    double vIBS = 0;
    double vCredPres = 0;
    double vCredPresCondSus = 0;
};

// Flat, where TgIBS nests its UF and municipal parts: here vDif and vDevTrib sit directly beside
// vCBS.
class TgCBS {
public:
    double vDif = 0;
    double vDevTrib = 0;
    double vCBS = 0;
    double vCredPres = 0;
    double vCredPresCondSus = 0;
};

// Three IBS and CBS pairs, matching the item's gMonoPadrao, gMonoReten and gMonoRet amounts.
class TgMono {
public:
    double vIBSMono = 0;
    double vCBSMono = 0;
    double vIBSMonoReten = 0;
    double vCBSMonoReten = 0;
    double vIBSMonoRet = 0;
    double vCBSMonoRet = 0;
};

class TIBSCBSTot {
public:
    double vBCIBSCBS = 0;
    TgIBS gIBS;
    TgCBS gCBS;
    TgEstornoCred gEstornoCred;
    TgMono gMono;
};

// ---------------------------------------------------------------------------
// Grupos da identificação e do item

class TDFErefCollectionItem {
public:
    QString refDFeAnt;  // chave de acesso
};

using TDFErefCollection = TDoxObjectList<TDFErefCollectionItem>;

class TgCompraGov {
public:
    TtpEnteGov tpEnteGov = TtpEnteGov::tcgNenhum;
    double pRedutor = 0;
    TtpOperGov tpOperGov = TtpOperGov::togNenhum;
    TDFErefCollection DFeref;
};

class TrefDFePagAntCollectionItem {
public:
    QString refNFe;  // chave de acesso
};

using TrefDFePagAntCollection = TDoxObjectList<TrefDFePagAntCollectionItem>;

class TgPagAntecipado {
public:
    // The name occurs at two levels: here it is the list, inside each item it is the key.
    TrefDFePagAntCollection refNFe;
};

class TDFeReferenciado {
public:
    QString chaveAcesso;
    // Items are numbered from 1 in the NF-e, so 0 means none was given.
    int nItem = 0;
};
