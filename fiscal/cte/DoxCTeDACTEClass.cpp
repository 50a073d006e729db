/*
 * Links a DACTE printer to the CT-e component it serves and gives that printer its line break and
 * PDF folder. The link is a pair of plain pointers, one on each side, so SetDoxCTE, DoxCTERemovido
 * and the destructor together keep either side from holding a pointer to an object that is gone.
 * QuebradeLinha and FormatarPathPDF read the configuration through that link and fall back to a
 * fixed answer without it. The print operations only throw, so a usable printer has to derive from
 * this class and override the ones it offers.
 */
#include "fiscal/cte/DoxCTeDACTEClass.h"

#include "fiscal/cte/DoxCTe.h"
#include "fiscal/cte/DoxCTeConhecimentos.h"
#include "fiscal/engine/DoxExcecao.h"

#include <QDateTime>

namespace cte {

TDoxCTeDACTEClass::TDoxCTeDACTEClass() = default;

// Runs after the destructors of derived classes, so the concrete printer part no longer exists
// when the component gets this pointer. A virtual call made through it at this point would reach
// the versions of this class, whose print operations throw.
TDoxCTeDACTEClass::~TDoxCTeDACTEClass()
{
    // O componente do CT-e ligado deixa de apontar para este.
    if (m_DoxCTE) m_DoxCTE->DACTERemovido(this);
}

// Moves the link from one component to another, or drops it when given null. Neither component is
// owned here, so nothing is deleted.
void TDoxCTeDACTEClass::SetDoxCTE(TDoxCTe* componente)
{
    // Besides saving work, this ends the recursion should the component answer by calling back
    // with itself, because the pointer below is already set by then.
    if (componente == m_DoxCTE) return;
    TDoxCTe* anterior = m_DoxCTE;
    // Stored before either component is told, so a call that comes back during the notices sees
    // the new link and not the old one.
    m_DoxCTE = componente;
    // The previous component is told only if it still points here. If it has already taken another
    // printer, that newer link must stay untouched.
    if (anterior && anterior->DACTE() == this) anterior->DACTERemovido(this);
    if (componente) componente->SetDACTE(this);
}

// Clears the pointer without calling the component back, since it is being destroyed. A notice
// from a component other than the linked one, or a null, changes nothing, so a late notice from a
// former component cannot break the current link.
void TDoxCTeDACTEClass::DoxCTERemovido(TDoxCTe* componente)
{
    if (componente && componente == m_DoxCTE) m_DoxCTE = nullptr;
}

QString TDoxCTeDACTEClass::QuebradeLinha() const
{
    if (!m_DoxCTE) return QStringLiteral("|");
    return m_DoxCTE->Configuracoes().WebServices().QuebradeLinha();
}

// Builds the folder from the first loaded document alone. With three documents loaded, the issuer,
// date and model of item 0 decide the folder for the whole call. With no component or an empty
// list the folder comes back unchanged, which also keeps Items(0) from throwing on an empty
// vector.
QString TDoxCTeDACTEClass::FormatarPathPDF(const QString& pasta)
{
    if (!m_DoxCTE || m_DoxCTE->Conhecimentos().Count() == 0) return pasta;
    const TCTe& cte = m_DoxCTE->Conhecimentos().Items(0).CTe;
    TArquivosConfCTe& arq = m_DoxCTE->Configuracoes().Arquivos();
    // The condition groups as (setting on and date valid), then the choice. An issue date of 10
    // March printed on 2 April gives 10 March with the setting on, and 2 April with it off or with
    // an invalid date.
    const QDate data = arq.EmissaoPathCTe() && cte.ide.dhEmi.isValid() ? cte.ide.dhEmi.date() : QDate::currentDate();
    QString literal;
    if (arq.AdicionarLiteral()) {
        // Model 57 gives "CTe" and 67 gives "CTeOS". A model of 0, as in a document whose model is
        // not filled in, takes the name from the component instead.
        switch (cte.ide.mod) {
        case 57: literal = QStringLiteral("CTe"); break;
        case 67: literal = QStringLiteral("CTeOS"); break;
        case 0: literal = m_DoxCTE->GetNomeModeloDFe(); break;
        default: break;
        }
    }
    // The literal goes in twice, as the second and as the last argument, and is empty when the
    // setting is off.
    return arq.GetPath(pasta, literal, cte.Emit.CNPJCPF, cte.Emit.IE, data, literal);
}

// Nesta classe nada é desenhado: a impressão concreta substitui cada operação.
void TDoxCTeDACTEClass::ImprimirDACTE(TCTe*)
{
    throw EDoxException(QStringLiteral("ImprimirDACTE"));
}

// The name has two overloads, one with a stream and one without. In C++ a derived class that
// overrides just one hides the other for calls made through the derived type, unless it adds a
// using declaration. The EVENTO PDF pair behaves the same way.
void TDoxCTeDACTEClass::ImprimirDACTEPDF(TCTe*)
{
    throw EDoxException(QStringLiteral("ImprimirDACTEPDF"));
}

// Throws the same text as the overload without a stream, so the message alone does not tell which
// of the two was called.
void TDoxCTeDACTEClass::ImprimirDACTEPDF(QIODevice*, TCTe*)
{
    throw EDoxException(QStringLiteral("ImprimirDACTEPDF"));
}

void TDoxCTeDACTEClass::ImprimirEVENTO(TCTe*)
{
    throw EDoxException(QStringLiteral("ImprimirEVENTO"));
}

void TDoxCTeDACTEClass::ImprimirEVENTOPDF(TCTe*)
{
    throw EDoxException(QStringLiteral("ImprimirEVENTOPDF"));
}

void TDoxCTeDACTEClass::ImprimirEVENTOPDF(QIODevice*, TCTe*)
{
    throw EDoxException(QStringLiteral("ImprimirEVENTOPDF"));
}

void TDoxCTeDACTEClass::ImprimirINUTILIZACAO(TCTe*)
{
    throw EDoxException(QStringLiteral("ImprimirINUTILIZACAO"));
}

void TDoxCTeDACTEClass::ImprimirINUTILIZACAOPDF(TCTe*)
{
    throw EDoxException(QStringLiteral("ImprimirINUTILIZACAOPDF"));
}

} // namespace cte
