#pragma once
// Base dos testes das telas de NF: a janela principal (sem a partida) de
// 1366x768 com a troca de telas de verdade, uma ponte fiscal de mentira que
// anota as chamadas, e atalhos para gravar notas e apertar botões pelo teclado.
#include "data/QuorPermissoes.h"
#include "app/QuorTelas.h"
#include "widgets/libBotao.h"
#include "app/view.principal.h"
#include "issuing/nfe/controller.nf.h"
#include "issuing/nfe/view.nf_lista.h"
#include "tests/issuing_nfe/NFTeste.h"
#include "tests/support/RespostaPresa.h"
#include "tests/support/TextoNasFalhas.h"

#include <QApplication>
#include <QHeaderView>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTest>

#include <functional>
#include <memory>

// Dá acesso à preparação da célula pelo delegado da grade.
struct TEspiaDelegado : QStyledItemDelegate {
    using QStyledItemDelegate::initStyleOption;
};

class TPonteLista final : public IPonteNF {
public:
    QStringList Chamadas;
    // Com ela, as chamadas à SEFAZ só respondem quando o teste solta.
    TRespostaPresa* Presa = nullptr;
    void EsperaASefaz()
    {
        if (Presa) Presa->Espera();
    }
    bool TransmiteNF(int id, TRetornoNF& retorno) override
    {
        EsperaASefaz();
        Chamadas << QStringLiteral("transmite %1").arg(id);
        retorno.xMotivo = QStringLiteral("Sem resposta");
        return false;
    }
    bool ImprimeNF(int id, int formato, QString&) override
    {
        Chamadas << QStringLiteral("imprime %1 %2").arg(id).arg(formato);
        return true;
    }
    bool ConsultaNF(int id, TRetornoNF& retorno, QString& mensagem) override
    {
        EsperaASefaz();
        Chamadas << QStringLiteral("consulta %1").arg(id);
        retorno.xMotivo = mensagem = QStringLiteral("Sem resposta");
        return false;
    }
    bool ExportaNF(int id, const QString&, QString&) override
    {
        Chamadas << QStringLiteral("exporta %1").arg(id);
        return true;
    }
    bool CancelaNF(int id, const QString&, QString&) override
    {
        EsperaASefaz();
        Chamadas << QStringLiteral("cancela %1").arg(id);
        return true;
    }
    bool InutilizaNF(int id, const QString&, QString&) override
    {
        EsperaASefaz();
        Chamadas << QStringLiteral("inutiliza %1").arg(id);
        return true;
    }
    bool CartaCorrecaoNF(int id, const QString&, QString&) override
    {
        EsperaASefaz();
        Chamadas << QStringLiteral("carta %1").arg(id);
        return true;
    }
    bool ImprimeEventoNF(int id, int idEvento, int tipo, QString&) override
    {
        Chamadas << QStringLiteral("imprime evento %1 %2 %3").arg(id).arg(idEvento).arg(tipo);
        return true;
    }
    bool ExportaEventoNF(int id, int idEvento, int tipo, const QString&, QString&) override
    {
        Chamadas << QStringLiteral("exporta evento %1 %2 %3").arg(id).arg(idEvento).arg(tipo);
        return true;
    }
    bool GeraChaveNF(int, int, int, const QDate&, QString&, QString&) override { return false; }
    bool EnviaEmailNF(int id, const QString& endereco, QString& mensagem) override
    {
        EsperaASefaz();
        Chamadas << QStringLiteral("email %1 %2").arg(id).arg(endereco);
        mensagem = QStringLiteral("E-mail enviado para %1.").arg(endereco);
        return true;
    }
};

class TesteTelaNF : public TesteNF {
protected:
    std::shared_ptr<TPonteLista> ponte = std::make_shared<TPonteLista>();
    std::unique_ptr<TPrincipalView> janela;
    std::function<int()> buscaOriginal = TNFView::BuscaCliente();

    void SetUp() override
    {
        TesteNF::SetUp();
        LimpaPermissoes();
        janela = std::make_unique<TPrincipalView>(nullptr, false);
        janela->Carregando(false, false);
        janela->setEnabled(true);
        janela->Logado = true;
        janela->resize(1366, 768);
        janela->show();
        QApplication::setActiveWindow(janela.get());
        if (Config) {
            Config->SetUsuarioID(1);
            // A senha do suporte desta máquina já foi trocada no primeiro acesso.
            Config->SetSenhaSuporte(Tools->Codifica(GeraHashSenha(QStringLiteral("8085617"), 1000)));
        }
        // A janela registra a ponte de verdade: a de mentira entra depois.
        DefinePonteNF(ponte);
        DefineJanelaNF(NovaJanelaNFPrincipal());
    }
    void TearDown() override
    {
        janela.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        DefinePonteNF(nullptr);
        DefineJanelaNF(nullptr);
        TNFView::BuscaCliente() = buscaOriginal;
        LimpaPermissoes();
        TesteNF::TearDown();
    }

    static void Processa()
    {
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    }
    template <class T>
    T* Abre(TTelaId tela, int id = 0)
    {
        janela->IDTela = id;
        janela->TrocaTela(tela);
        Processa();
        return Atual<T>();
    }
    template <class T>
    T* Atual()
    {
        auto* t = qobject_cast<T*>(janela->FrameAtual.data());
        if (t)
            for (TBotao* b : t->template findChildren<TBotao*>()) b->SetIntervaloClique(0);
        return t;
    }
    // Tecla na janela principal (roteada pelo número da tela).
    void Tecla(Qt::Key tecla)
    {
        QTest::keyClick(janela.get(), tecla);
        Processa();
    }
    // O botão recebe o foco e é apertado com a barra de espaço.
    static void Aperta(TBotao* botao)
    {
        botao->setFocus();
        QTest::keyClick(botao, Qt::Key_Space);
        Processa();
    }

    // Botões da tela que o Tab não alcança, partindo do controle dado.
    static QStringList BotoesForaDoTab(QWidget* tela, QWidget* inicio)
    {
        QList<TBotao*> faltam = tela->findChildren<TBotao*>();
        // O foco só anda na janela ativa.
        QApplication::setActiveWindow(tela->window());
        inicio->setFocus();
        for (int i = 0; i < 100 && !faltam.isEmpty() && QApplication::focusWidget(); ++i) {
            if (auto* b = qobject_cast<TBotao*>(QApplication::focusWidget())) faltam.removeAll(b);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        QStringList nomes;
        for (TBotao* b : faltam) nomes << b->objectName();
        return nomes;
    }

    // Nota com a data de emissão e os campos dados (colunas, valores).
    int Nota(int modelo, int nnf, int situacao, const QString& emissao, const QString& colunas = QString(),
             const QString& valores = QString())
    {
        return InsereNF(modelo, QStringLiteral("1"), nnf, situacao,
                        QStringLiteral("DATA_EMISSAO") + (colunas.isEmpty() ? QString() : QStringLiteral(", ") + colunas),
                        QStringLiteral("'") + emissao + QStringLiteral("'") +
                            (valores.isEmpty() ? QString() : QStringLiteral(", ") + valores));
    }
    void Pagamento(int nf, const char* valor)
    {
        banco.Executa(QStringLiteral("INSERT INTO NF_PAG (ID_NF, TPAG, VPAG) VALUES (%1, 1, %2)")
                          .arg(nf)
                          .arg(QString::fromLatin1(valor)));
    }
    static void Seleciona(TNFView* tela, int id)
    {
        const int linha = [&] {
            for (int l = 0; l < tela->BufDados->rowCount(); ++l)
                if (tela->BufDados->index(l, 0).data(Qt::EditRole).toInt() == id) return l;
            return -1;
        }();
        ASSERT_GE(linha, 0) << id;
        tela->DBGridDados->setCurrentIndex(
            tela->BufDados->index(linha, tela->DBGridDados->horizontalHeader()->logicalIndex(0)));
    }
};

