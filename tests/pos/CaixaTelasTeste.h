/*
 * Lets cash-register screen tests drive the real main window by keyboard and read back what it
 * shows, prints and asks for. SetUp installs the printer factory and the window hooks before it
 * builds the window, then shows it and waits for focus, because Tecla and Digita send their keys
 * to the focused widget. A test sets the answer fields, opens a screen with Abre, types, and
 * checks Texto, impresso or the recorded calls. TearDown destroys the window before it takes the
 * hooks away.
 */
#pragma once
// Base dos testes das telas do caixa: a janela principal (sem a partida) com
// o roteamento das teclas, as janelas de outras partes trocadas por respostas
// do teste e a impressora térmica gravando os bytes.
#include "app/QuorTelas.h"
#include "widgets/libBotao.h"
#include "app/view.principal.h"
#include "masterdata/dbo.produto.h"
#include "masterdata/dbo.vendedor.h"
#include "masterdata/model.produto.h"
#include "masterdata/model.vendedor.h"
#include "platform/ImpressoraTermica.h"
#include "pos/view.caixa.h"
#include "pos/view.caixa_fechar_venda.h"
#include "pos/view.janelas_caixa.h"
#include "tests/pos/PosTeste.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

// Saída da impressora que junta os bytes enviados.
class TSaidaMemoria final : public ImpressoraTermica::ISaida {
public:
    // Shared ownership lets the bytes be read after the printing code has destroyed this output.
    explicit TSaidaMemoria(std::shared_ptr<QByteArray> bytes) : m_bytes(std::move(bytes)) {}
    void Ativa() override {}
    void Envia(const QByteArray& bytes) override { *m_bytes += bytes; }

private:
    std::shared_ptr<QByteArray> m_bytes;
};

class TesteTelasCaixa : public TestePos {
protected:
    std::unique_ptr<TPrincipalView> janela;
    std::shared_ptr<QByteArray> impresso = std::make_shared<QByteArray>();
    // Respostas das janelas de outras partes.
    QString produtoBuscado = QStringLiteral("(nenhuma busca)");
    int produtoEscolhido = 0;
    std::optional<Currency> trocoAbertura;
    int vendedorEscolhido = 0;
    QList<std::tuple<int, int, QString>> notas;

    void SetUp() override
    {
        TestePos::SetUp();
        // Each output made here appends to the same buffer, so several print jobs in one test
        // accumulate in impresso.
        ImpressoraTermica::DefineFabricaSaida(
            [this](const QString&) { return std::make_unique<TSaidaMemoria>(impresso); });
        auto& j = JanelasCaixa();
        j.BuscaProduto = [this](QWidget*, const QString& texto) {
            produtoBuscado = texto;
            std::shared_ptr<IProduto> p;
            // With produtoEscolhido at 0 the pointer stays null, while the vendor hook below
            // answers 0 with a new empty object.
            if (produtoEscolhido > 0) NovoProdutoModel()->find(produtoEscolhido, p);
            return p;
        };
        j.AberturaCaixa = [this](QWidget*) { return trocoAbertura; };
        j.BuscaVendedor = [this](QWidget*) {
            std::shared_ptr<IVendedor> v;
            if (vendedorEscolhido > 0) NovoVendedorModel()->find(vendedorEscolhido, v);
            else v = NovoVendedor();
            return v;
        };
        j.EmiteNF = [this](int venda, int modelo, const QString& doc) {
            notas << std::make_tuple(venda, modelo, doc);
            return true;
        };
        janela = std::make_unique<TPrincipalView>(nullptr, false);
        janela->Carregando(false, false);
        janela->Logado = true;
        // A janela cria as configurações de novo: as do teste vêm depois dela.
        Config->SetTerminal(3);
        Config->SetUsuarioID(1);
        Config->SetUsuarioNome(QStringLiteral("GERENTE"));
        Config->SetTermicaImpressora(QStringLiteral("TERMICA TESTE"));
        Config->SetCupomMsgInicio(QString());
        Config->SetCupomMsgFim(QString());
        janela->show();
        QApplication::setActiveWindow(janela.get());
        // A failure here skips the test body, but TearDown still runs.
        ASSERT_TRUE(QTest::qWaitForWindowActive(janela.get()));
    }
    void TearDown() override
    {
        janela.reset();
        // Objects queued with deleteLater are destroyed here, while the hooks and the base fixture
        // still exist.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The hooks capture this fixture, so they must not outlive it; the printer factory below
        // is cleared for the same reason.
        JanelasCaixa() = TJanelasCaixa();
        ImpressoraTermica::DefineFabricaSaida({});
        TestePos::TearDown();
    }

    template <class T>
    T* Abre(TTelaId tela)
    {
        janela->TrocaTela(tela);
        return qobject_cast<T*>(janela->FrameAtual.data());
    }
    void Processa()
    {
        // Repeated passes give events posted while handling earlier ones a chance to run.
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    }
    // Tecla na janela, como o caixa digita (vai ao controle com foco).
    void Tecla(Qt::Key tecla, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QWidget* alvo = QApplication::focusWidget() ? QApplication::focusWidget() : janela.get();
        QTest::keyClick(alvo, tecla, mods);
    }
    void Digita(const QString& texto)
    {
        for (QChar c : texto) {
            // Focus is looked up again for each character, since a key may move it to another
            // widget.
            QWidget* alvo = QApplication::focusWidget() ? QApplication::focusWidget() : janela.get();
            QTest::keyClicks(alvo, QString(c));
        }
    }
    // Inserts straight into the table, bypassing the cart model's checks and stock movement.
    // Terminal 3 and user 1 match the configuration in SetUp. The texts are pasted into the SQL,
    // so decimals need a point and descr cannot contain an apostrophe: (7, "2.5", "2") stores
    // product 7, value 2.5, quantity 2 and vendor 1.
    void NoCarrinho(int produto, const char* valor, const char* qtd, const char* descr = "ITEM", int vendedor = 1)
    {
        banco.Executa(QStringLiteral("INSERT INTO CAIXA_ITENS (PDV, ID_USUARIO, ID_VENDEDOR, ID_PRODUTO, DESCR, VALOR, "
                                     "QTD, DESCONTO, DATA, HORA) VALUES (3, 1, %4, %1, '%5', %2, %3, 0, CURRENT_DATE, "
                                     "CURRENT_TIME)")
                          .arg(produto)
                          .arg(QString::fromUtf8(valor), QString::fromUtf8(qtd))
                          .arg(vendedor)
                          .arg(QString::fromUtf8(descr)));
    }
    QString Texto(const char* nome)
    {
        QWidget* w = janela->FrameAtual ? janela->FrameAtual->findChild<QWidget*>(QString::fromUtf8(nome)) : nullptr;
        if (auto* l = qobject_cast<QLabel*>(w)) return l->text();
        if (auto* e = qobject_cast<QLineEdit*>(w)) return e->text();
        // A missing widget, or one that is neither label nor line edit, yields a text naming it,
        // so a failed comparison shows which one.
        return QStringLiteral("(sem %1)").arg(QString::fromUtf8(nome));
    }
};
