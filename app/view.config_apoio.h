/*
 * Inline builders for the settings tabs: each makes one widget under the given parent and hands
 * back a raw pointer, with the Qt parent as owner. Those that take a name set it as the object
 * name, so a widget can be found by it later. Grupo starts a titled box and its form layout, the
 * field builders make what goes into the box, and ComBotao joins a field and its button into one
 * widget that fits a single form row.
 */
#pragma once
// Peças de montagem das abas da tela de configurações (uso interno dos
// fontes view.config*.cpp).
#include "widgets/libBotao.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>

namespace ConfigTela {

inline QLineEdit* Edit(QWidget* pai, const char* nome, int maximo = 255)
{
    auto* e = new QLineEdit(pai);
    e->setObjectName(QString::fromLatin1(nome));
    e->setMaxLength(maximo);
    return e;
}

inline QCheckBox* Marca(QWidget* pai, const char* nome, const QString& legenda, const QString& dica = {})
{
    auto* c = new QCheckBox(legenda, pai);
    c->setObjectName(QString::fromLatin1(nome));
    if (!dica.isEmpty()) c->setToolTip(dica);
    return c;
}

inline QComboBox* Combo(QWidget* pai, const char* nome)
{
    auto* c = new QComboBox(pai);
    c->setObjectName(QString::fromLatin1(nome));
    return c;
}

inline QSpinBox* Spin(QWidget* pai, const char* nome, int minimo, int maximo)
{
    auto* s = new QSpinBox(pai);
    s->setObjectName(QString::fromLatin1(nome));
    // QSpinBox clamps to this range, so a later setValue outside it lands on the nearest limit.
    s->setRange(minimo, maximo);
    return s;
}

inline QLabel* Rotulo(QWidget* pai, const char* nome, const QString& texto = {})
{
    auto* l = new QLabel(texto, pai);
    l->setObjectName(QString::fromLatin1(nome));
    return l;
}

inline QPlainTextEdit* Memo(QWidget* pai, const char* nome)
{
    auto* m = new QPlainTextEdit(pai);
    m->setObjectName(QString::fromLatin1(nome));
    return m;
}

inline TBotao* Botao(QWidget* pai, const char* nome, const QString& legenda, const QString& dica = {})
{
    auto* b = new TBotao(pai);
    b->setObjectName(QString::fromLatin1(nome));
    b->SetCaption(legenda);
    // A legenda inteira à vista: "Carregar Dados do Emissor" não cabe nos
    // 120 px do botão comum.
    b->AjustaLarguraALegenda();
    if (!dica.isEmpty()) b->setToolTip(dica);
    return b;
}

// Caixa com um botão de busca ao lado.
inline QWidget* ComBotao(QWidget* pai, QWidget* campo, QWidget* botao)
{
    auto* w = new QWidget(pai);
    auto* h = new QHBoxLayout(w);
    h->setContentsMargins(0, 0, 0, 0);
    // The stretch of 1 gives the field all the spare width, while the button keeps its own. Adding
    // both to this layout also moves them under the new widget.
    h->addWidget(campo, 1);
    h->addWidget(botao);
    return w;
}

inline QGroupBox* Grupo(QWidget* pai, const QString& titulo, QFormLayout*& form)
{
    auto* g = new QGroupBox(titulo, pai);
    // The caller's pointer is replaced here, so rows added afterwards go into this group.
    form = new QFormLayout(g);
    return g;
}

} // namespace ConfigTela
