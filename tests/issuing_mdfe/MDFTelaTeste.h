#pragma once
// Base dos testes das telas de MDF-e: a janela principal (sem a partida) de
// 1366x768 com a troca de telas de verdade sobre o banco embarcado, e atalhos
// para abrir uma tela, apertar botões e teclas e gravar manifestos com filhos.
#include "data/QuorPermissoes.h"
#include "app/QuorTelas.h"
#include "widgets/libBotao.h"
#include "app/view.principal.h"
#include "issuing/mdfe/controller.mdf.h"
#include "tests/issuing_mdfe/MDFTeste.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QHeaderView>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>

#include <memory>

class TesteTelaMDF : public TesteMDF {
protected:
    std::unique_ptr<TPrincipalView> janela;

    void SetUp() override
    {
        TesteMDF::SetUp();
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
            Config->SetUF(QStringLiteral("SP"));
        }
        dialogos.Limpa();
    }
    void TearDown() override
    {
        janela.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        DefineJanelaMDF(nullptr);
        DefinePonteMDF(nullptr);
        LimpaPermissoes();
        TesteMDF::TearDown();
    }

    static void Processa()
    {
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    }
    // Abre a tela pela troca da janela principal, com o ID e o modo de passagem.
    template <class T>
    T* Abre(TTelaId tela, int id = 0, int modo = 0)
    {
        janela->IDTela = id;
        janela->ModoTela = modo;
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
    // Controles visíveis e habilitados de `area` (botões, caixas, combos,
    // datas, memos e grades) que o Tab não alcança andando a partir de `inicio`.
    static QStringList ForaDoTab(QWidget* area, QWidget* inicio)
    {
        QList<QWidget*> faltam;
        for (QWidget* w : area->findChildren<QWidget*>()) {
            if (!w->isVisible() || !w->isEnabled() || !(w->focusPolicy() & Qt::TabFocus)) continue;
            if (qobject_cast<TBotao*>(w) || qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) ||
                qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QTableView*>(w))
                if (!qobject_cast<QAbstractSpinBox*>(w->parentWidget())) faltam << w;
        }
        QApplication::setActiveWindow(area->window());
        inicio->setFocus();
        for (int i = 0; i < 200 && !faltam.isEmpty() && QApplication::focusWidget(); ++i) {
            for (QWidget* f = QApplication::focusWidget(); f; f = f->parentWidget()) faltam.removeAll(f);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        QStringList nomes;
        for (QWidget* w : faltam) nomes << w->objectName() + QStringLiteral(" (") + w->metaObject()->className() + ")";
        return nomes;
    }

    // Coluna do campo no conjunto da grade (-1 quando não há).
    static int ColunaDoCampo(QStandardItemModel* dados, const QString& campo)
    {
        for (int c = 0; c < dados->columnCount(); ++c) {
            QString nome = dados->headerData(c, Qt::Horizontal, Qt::UserRole).toString();
            if (nome.isEmpty()) nome = dados->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
            if (nome == campo) return c;
        }
        return -1;
    }
    // Primeira linha com o valor inteiro no campo (-1 quando não há).
    static int LinhaDoCampo(QStandardItemModel* dados, const QString& campo, int valor)
    {
        const int coluna = ColunaDoCampo(dados, campo);
        if (coluna < 0) return -1;
        for (int l = 0; l < dados->rowCount(); ++l)
            if (dados->index(l, coluna).data(Qt::EditRole).toInt() == valor) return l;
        return -1;
    }
    static int LinhaDoID(QStandardItemModel* dados, int id) { return LinhaDoCampo(dados, QStringLiteral("ID"), id); }
    // Texto da célula do campo na linha.
    static QString Celula(QStandardItemModel* dados, int linha, const QString& campo)
    {
        return dados->index(linha, ColunaDoCampo(dados, campo)).data(Qt::EditRole).toString();
    }
    static void Seleciona(QTableView* grade, QStandardItemModel* dados, int id)
    {
        const int linha = LinhaDoID(dados, id);
        ASSERT_GE(linha, 0) << id;
        grade->setCurrentIndex(dados->index(linha, grade->horizontalHeader()->logicalIndex(0)));
        Processa();
    }

    // Manifesto com a data de emissão dada (aaaa-mm-dd) e colunas extras.
    int Manifesto(int numero, int situacao, const QString& emissao, const QString& colunas = QString(),
                  const QString& valores = QString())
    {
        return InsereMDF(1, numero, situacao,
                         QStringLiteral("DATA_EMISSAO, UFINI, UFFIM, TPEMIT") +
                             (colunas.isEmpty() ? QString() : QStringLiteral(", ") + colunas),
                         QStringLiteral("'%1', 'SP', 'PR', 2").arg(emissao) +
                             (valores.isEmpty() ? QString() : QStringLiteral(", ") + valores));
    }
    // Município de descarga com chaves do modelo (55 ou 57); devolve o ID do município.
    int Descarga(int idMDFe, int modelo, int chaves)
    {
        const int id = InsereID(QStringLiteral("INSERT INTO MDFE_DESCARGA (ID_MDFE, CMUNDESCARGA, XMUNDESCARGA) "
                                               "VALUES (%1, 4106902, 'CURITIBA') RETURNING ID")
                                    .arg(idMDFe));
        for (int k = 0; k < chaves; ++k)
            banco.Executa(QStringLiteral("INSERT INTO MDFE_DESC_DOC (ID_DESCARGA, MODELO, CHAVE) VALUES (%1, %2, '%3')")
                              .arg(id)
                              .arg(modelo)
                              .arg(QStringLiteral("K%1-%2-%3").arg(id).arg(modelo).arg(k)));
        return id;
    }
};
