/*
 * Builds the common titles and buttons, forwards screen changes to the main window, and falls back
 * quietly when that window is not there.
 */
#include "restaurant/libTelaRestaurante.h"

#include "data/QuorNavegacao.h"
#include "widgets/libBotao.h"
#include "widgets/QuorNavegador.h"

#include <QLabel>

namespace TelaRestaurante {

QLabel* CriaTitulo(QWidget* dono, const QString& texto)
{
    auto* l = new QLabel(texto, dono);
    l->setObjectName(QStringLiteral("LabelTitulo"));
    QFont f = l->font();
    f.setPointSize(f.pointSize() + 6);
    f.setBold(true);
    l->setFont(f);
    return l;
}

TBotao* CriaBotao(QWidget* dono, const char* nome, const QString& legenda, const QString& dica)
{
    auto* b = new TBotao(dono);
    b->setObjectName(QString::fromLatin1(nome));
    b->SetCaption(legenda);
    // Comes after SetCaption because the width is fitted to the caption.
    b->AjustaLarguraALegenda();
    if (!dica.isEmpty()) b->setToolTip(dica);
    return b;
}

void AbreTela(TTelaId tela, int id)
{
    INavegacao* nav = Navegacao();
    if (!nav) return;
    // The ID goes in before the screen opens, so the screen can read it while opening.
    nav->DefineIDTela(id);
    nav->AbreTela(tela);
}

TTelaId TelaVoltar()
{
    return Navegador() ? Navegador()->TelaDeVolta() : TTelaId::Inicio;
}

void MostraVendedor(const QString& nome)
{
    if (IAvisosJanela* avisos = AvisosJanela()) avisos->MostraVendedor(nome);
}

int Numero(const QString& texto)
{
    bool ok = false;
    const int n = texto.trimmed().toInt(&ok);
    // Blanks around the number are accepted: " 12 " gives 12, while "12a" gives 0.
    return ok ? n : 0;
}

} // namespace TelaRestaurante
