#include "widgets/libCombos.h"

#include "data/QuorCore.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPointer>

namespace {

const char* const PropBuscaPorNome = "balvexBuscaPorNome";

// Texto comparável da busca: sem acentos (também os que chegam separados da
// letra), em maiúsculas e com os brancos reduzidos.
QString TextoBusca(const QString& texto)
{
    const QString decomposto = texto.normalized(QString::NormalizationForm_KD);
    QString r;
    r.reserve(decomposto.size());
    for (QChar c : decomposto)
        if (c.category() != QChar::Mark_NonSpacing) r += c;
    return r.toUpper().simplified();
}

// Índice do item igual ao texto; senão o do primeiro que começa com ele; -1
// sem nenhum.
int AchaNome(const QComboBox* combo, const QString& texto)
{
    const QString n = TextoBusca(texto);
    if (n.isEmpty()) return -1;
    int comeca = -1;
    for (int i = 0; i < combo->count(); ++i) {
        const QString item = TextoBusca(combo->itemText(i));
        if (item == n) return i;
        if (comeca < 0 && item.startsWith(n)) comeca = i;
    }
    return comeca;
}

// Índice do item igual ao texto (sem acentos, sem caixa); -1 sem ele.
int AchaNomeIgual(const QComboBox* combo, const QString& texto)
{
    const QString n = TextoBusca(texto);
    if (n.isEmpty()) return -1;
    for (int i = 0; i < combo->count(); ++i)
        if (TextoBusca(combo->itemText(i)) == n) return i;
    return -1;
}

// Mora no combo e olha as teclas dele (fechado) e da lista dele (aberta).
class TBuscaPorNome final : public QObject {
public:
    explicit TBuscaPorNome(QComboBox* combo) : QObject(combo), m_combo(combo)
    {
        setObjectName(QString::fromLatin1(PropBuscaPorNome));
        combo->setProperty(PropBuscaPorNome, true);
    }

    // Filtro à frente dos outros do combo e da lista (os de busca por letras
    // das telas e o da própria lista do Qt).
    void Instala()
    {
        m_combo->removeEventFilter(this);
        m_combo->installEventFilter(this);
        QAbstractItemView* lista = m_combo->view();
        if (lista != m_lista) {
            if (m_lista) m_lista->removeEventFilter(this);
            m_lista = lista;
        }
        if (m_lista) {
            m_lista->removeEventFilter(this);
            m_lista->installEventFilter(this);
        }
    }

protected:
    bool eventFilter(QObject* alvo, QEvent* evento) override
    {
        const bool naLista = alvo != m_combo;
        switch (evento->type()) {
        case QEvent::Show:
        case QEvent::Hide:
            if (naLista) m_busca.clear(); // a lista abriu ou fechou
            return false;
        case QEvent::FocusIn:
            // Lista que abre ou combo que recebe o foco: busca nova.
            m_busca.clear();
            m_naLista = naLista;
            return false;
        case QEvent::FocusOut:
            if (!naLista && m_combo->isEditable() &&
                static_cast<QFocusEvent*>(evento)->reason() != Qt::PopupFocusReason)
                AcertaEditavel();
            return false;
        case QEvent::KeyPress:
            return Tecla(naLista, static_cast<QKeyEvent*>(evento));
        default:
            return false;
        }
    }

private:
    bool Tecla(bool naLista, QKeyEvent* e)
    {
        if (!naLista && m_combo->isEditable()) {
            if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) AcertaEditavel();
            return false; // as letras vão para o texto
        }
        if (naLista != m_naLista) {
            m_busca.clear();
            m_naLista = naLista;
        }
        if (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
        if (e->key() == Qt::Key_Backspace) {
            // Como nos outros combos: a busca recomeça, nada escolhido.
            m_busca.clear();
            Busca(naLista);
            return true;
        }
        const QString texto = e->text();
        if (texto.isEmpty()) return false;
        for (QChar c : texto)
            if (c.unicode() < 32 || c.unicode() == 127) return false;
        m_busca = (m_busca + texto).normalized(QString::NormalizationForm_C);
        Busca(naLista);
        return true;
    }

    void Busca(bool naLista)
    {
        const int i = m_busca.trimmed().isEmpty() ? -1 : AchaNome(m_combo, m_busca);
        if (!naLista) {
            m_combo->setCurrentIndex(i);
            return;
        }
        if (!m_lista || !m_lista->model()) return;
        const QModelIndex indice =
            i >= 0 ? m_lista->model()->index(i, m_combo->modelColumn(), m_lista->rootIndex()) : QModelIndex();
        m_lista->setCurrentIndex(indice);
        if (indice.isValid()) m_lista->scrollTo(indice);
    }

    // O texto digitado igual a um item (sem acentos e sem caixa) escolhe o item.
    void AcertaEditavel()
    {
        const QString texto = m_combo->currentText();
        const int atual = m_combo->currentIndex();
        if (atual >= 0 && m_combo->itemText(atual) == texto) return;
        const int i = AchaNomeIgual(m_combo, texto);
        if (i >= 0) m_combo->setCurrentIndex(i);
    }

    QComboBox* m_combo;
    QPointer<QAbstractItemView> m_lista;
    QString m_busca;
    bool m_naLista = false;
};

} // namespace

void LigaBuscaPorNome(QComboBox* combo)
{
    if (!combo) return;
    auto* busca = combo->findChild<TBuscaPorNome*>(QString::fromLatin1(PropBuscaPorNome), Qt::FindDirectChildrenOnly);
    if (!busca) busca = new TBuscaPorNome(combo);
    busca->Instala();
}

void PoeNoCombo(QComboBox* combo, const TListaCombo& lista)
{
    if (!combo) return;
    if (lista.BuscaPorNome) LigaBuscaPorNome(combo);
    const QString anterior = combo->currentText();
    const int anteriorID = ComboID(combo);
    const bool primeiraCarga = combo->count() == 0;
    if (lista.Limpa) combo->clear();
    for (const TItemLista& item : lista.Itens) combo->addItem(item.Texto, item.Objeto);
    switch (lista.Inicio) {
    case TListaCombo::TInicio::Primeiro:
        if (combo->count() > 0) combo->setCurrentIndex(0);
        break;
    case TListaCombo::TInicio::Nenhum:
        // O combo do Qt seleciona sozinho o primeiro item que entra.
        combo->setCurrentIndex(-1);
        break;
    case TListaCombo::TInicio::Texto:
        LocalizaCombo(combo, lista.Texto);
        break;
    case TListaCombo::TInicio::ID:
        SelecionaComboID(combo, lista.ID);
        break;
    case TListaCombo::TInicio::Anterior:
        // O item de antes pelo código (ID) dele: um nome igual com outro
        // código não vale (o município de mesmo nome em outra UF). Sem item
        // escolhido, nenhum; só na primeira carga o texto que o combo mostra
        // é procurado como LocalizaCombo acha.
        if (anteriorID > 0) SelecionaComboID(combo, anteriorID);
        else if (primeiraCarga && !anterior.trimmed().isEmpty()) LocalizaCombo(combo, anterior);
        else combo->setCurrentIndex(-1);
        if (combo->currentIndex() < 0) {
            combo->setCurrentIndex(-1);
            if (combo->isEditable()) combo->setEditText(QString());
        }
        break;
    }
}

namespace {

class TFonteMunicipiosBanco final : public IFonteMunicipios {
public:
    std::optional<TMunicipioCEP> MunicipioPorCEP(int cep) override
    {
        TQuorDB db;
        TMunicipioCEP r;
        if (!db.MunicipioPorCEP(cep, r.UF, r.Nome, r.CodigoIBGE)) return std::nullopt;
        return r;
    }
    void CarregaComboBoxMunicipios(QComboBox* combo, const QString& uf) override
    {
        TQuorDB db;
        PoeNoCombo(combo, db.CarregaComboBoxMunicipios(uf));
    }
};

} // namespace

std::shared_ptr<IFonteMunicipios> NovaFonteMunicipiosBanco()
{
    return std::make_shared<TFonteMunicipiosBanco>();
}
